#include "ui/main_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <string_view>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/line_files.h"
#include "ui/application.h"
#include "ui/background_work.h"
#include "ui_main_window.h"
#include "window/placement.h"
#include "window/texts.h"

namespace {

QRect ToQRect(const window::Rect& rect) {
  return {rect.left, rect.top, rect.width, rect.height};
}

window::Rect ToRect(const QRect& rect) {
  return {rect.left(), rect.top(), rect.width(), rect.height()};
}

// Wide enough for the file dialogs' name, size, type and date columns.
constexpr QSize kFileDialogSize(960, 560);

// The local file a drag carries, or "" when it carries anything else: a
// folder, or several files, which would otherwise be dropped unread.
QString DraggedFile(const QMimeData* data) {
  if (data == nullptr || data->urls().size() != 1) return {};
  const QUrl& url = data->urls().constFirst();
  if (!url.isLocalFile() || QFileInfo(url.toLocalFile()).isDir()) return {};
  return url.toLocalFile();
}

// Gives the places beside the folder room for their names and, once a
// folder is listed, the size, type and date columns the width of their
// contents and the name column the rest, so that all read in full.
void FitColumns(QFileDialog& dialog) {
  if (auto* splitter =
          dialog.findChild<QSplitter*>(QStringLiteral("splitter"))) {
    constexpr int kPlacesWidth = 160;  // "Computer" and the home folder
    splitter->setSizes({kPlacesWidth, dialog.width() - kPlacesWidth});
  }
  auto* model = dialog.findChild<QFileSystemModel*>();
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (model == nullptr || view == nullptr) return;
  QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
    int others = 0;
    for (int column = 1; column < view->header()->count(); ++column) {
      view->resizeColumnToContents(column);
      others += view->columnWidth(column);
    }
    constexpr int kMinNameWidth = 200;
    view->setColumnWidth(
        0, std::max(kMinNameWidth, view->viewport()->width() - others));
  });
}

std::string ToBytes(const QString& file_name) {
  return QFile::encodeName(file_name).toStdString();
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      addresses_model_(std::make_unique<StringListModel>(lists_.addresses())),
      domains_model_(std::make_unique<StringListModel>(
          lists_.domains(), lists_.CutLength(lists_.domains()))) {
  ui_->setupUi(this);
  const window::Size least = window::MinimumClientSize();
  setMinimumSize(least.width, least.height);
  const QRect frame = ToQRect(window::FitOnScreen(
      window::kDesignedFrame, ToRect(screen()->availableGeometry())));
  move(frame.topLeft());
  const QRect designed = ToQRect(window::kDesignedFrame);
  resize(QSize(window::kDesignedClient.width, window::kDesignedClient.height) -
         (designed.size() - frame.size()));
  setAcceptDrops(true);
  ui_->ListBox1->setModel(addresses_model_.get());
  ui_->ListBox2->setModel(domains_model_.get());
  ui_->ausnahmen->setText(QString::fromUtf8(core::kDefaultExceptions.data(),
                                            core::kDefaultExceptions.size()));
  const auto load = [this] { RunCommand([this] { LoadAddressFile(); }); };
  const auto collect = [this] { RunCommand([this] { CollectAndSave(); }); };
  connect(ui_->Button1, &QPushButton::clicked, this, load);
  connect(ui_->Button2, &QPushButton::clicked, this, collect);
  connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this,
          load);
  connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this,
          collect);
  ui_->ListBox1->SetAcceptsPaste(true);
  connect(ui_->ListBox1, &UniformListView::pasteRequested, this,
          [this] { RunCommand([this] { PasteAddresses(); }); });
  for (UniformListView* view : {ui_->ListBox1, ui_->ListBox2}) {
    const core::StringList& list =
        view == ui_->ListBox1 ? lists_.addresses() : lists_.domains();
    connect(view, &UniformListView::copyRequested, this,
            [this, &list](const std::vector<window::RowRange>& ranges) {
              RunCommand([&] { CopyRows(list, ranges); });
            });
  }
  for (const StringListModel* model :
       {addresses_model_.get(), domains_model_.get()}) {
    connect(model, &QAbstractItemModel::modelReset, this,
            &MainWindow::ShowCounts);
  }
}

void MainWindow::LoadSoon(const std::string& file_name) {
  QTimer::singleShot(0, this, [this, file_name] {
    RunCommand([this, file_name] { LoadFile(file_name); });
  });
}

void MainWindow::ShowCounts() {
  ui_->addressCount->setText(QString::fromStdString(
      window::CountText(lists_.addresses().Count(), "Adresse", "Adressen")));
  ui_->domainCount->setText(QString::fromStdString(
      window::CountText(lists_.domains().Count(), "Domain", "Domains")));
}

MainWindow::~MainWindow() = default;

void MainWindow::RunCommand(const std::function<void()>& command) {
  if (running_ == nullptr) Application::RunCommand(command);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The work ends at once, and what it made is dropped, not written.
  if (running_ != nullptr) running_->Cancel();
  event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  const window::ComponentPlaces places =
      window::PlaceComponents({event->size().width(), event->size().height()});
  ui_->ListBox1->setGeometry(ToQRect(places.addresses));
  ui_->ListBox2->setGeometry(ToQRect(places.domains));
  ui_->Button1->setGeometry(ToQRect(places.load));
  ui_->Button2->setGeometry(ToQRect(places.collect));
  ui_->ausnahmen->setGeometry(ToQRect(places.exceptions));
  ui_->addressCount->setGeometry(ToQRect(places.address_count));
  ui_->domainCount->setGeometry(ToQRect(places.domain_count));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (running_ == nullptr && !DraggedFile(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString file_name = DraggedFile(event->mimeData());
  if (running_ != nullptr || file_name.isEmpty()) return;
  event->acceptProposedAction();
  // After the drop has been answered, so that the source is not kept
  // waiting while the file loads.
  LoadSoon(ToBytes(file_name));
}

std::string MainWindow::ChooseFile(const QString& name,
                                   QFileDialog::AcceptMode mode,
                                   const QString& description,
                                   QString& last_choice) {
  // A new dialog each time: a reused one keeps its name completer's popup
  // on screen after it closes, where it swallows the next click.
  QFileDialog dialog(this);
  dialog.setObjectName(name);
  // Qt's own dialog behaves alike on every desktop. No overwrite question,
  // no default suffix, and a typed name of a missing file is accepted, so
  // that it fails only when it is loaded.
  dialog.setOptions(QFileDialog::DontUseNativeDialog |
                    QFileDialog::DontConfirmOverwrite |
                    QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  // "*" rather than "*.*": here "*.*" would hide names without a dot.
  dialog.setNameFilter(description + QStringLiteral(" (*)"));
  dialog.resize(kFileDialogSize.boundedTo(screen()->availableSize()));
  FitColumns(dialog);
  if (!last_choice.isEmpty()) dialog.selectFile(last_choice);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  last_choice = dialog.selectedFiles().constFirst();
  return ToBytes(last_choice);
}

void MainWindow::LoadAddressFile() {
  const std::string file_name =
      ChooseFile(QStringLiteral("Open"), QFileDialog::AcceptOpen,
                 QStringLiteral("Alle Dateien"), open_choice_);
  if (!file_name.empty()) LoadFile(file_name);
}

bool MainWindow::RunListWork(const QString& label, BackgroundWork::Unit unit,
                             const window::ListWork& work,
                             StringListModel* changed) {
  {
    BackgroundWork background(this, label, unit);
    const window::MarkRunning busy(running_, background);
    if (!background.Run(work.run)) return false;  // stopped: nothing changes
  }
  if (changed == nullptr) {
    work.apply();
  } else {
    const StringListModel::Change change(*changed);
    work.apply();
  }
  return true;
}

void MainWindow::LoadFile(const std::string& file_name) {
  RunListWork(QStringLiteral("Adressdatei wird geladen"),
              BackgroundWork::Unit::kBytes, lists_.LoadFile(file_name),
              addresses_model_.get());
}

void MainWindow::PasteAddresses() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return;  // a picture, say
  RunListWork(
      QStringLiteral("Adressen werden eingefügt"), BackgroundWork::Unit::kNone,
      lists_.LoadText(data->text().toStdString()), addresses_model_.get());
}

void MainWindow::CopyRows(const core::StringList& list,
                          const std::vector<window::RowRange>& ranges) {
  // Handed over as UTF-8 bytes, which X11 serves as they are: no second
  // copy of a long text, neither now nor when another program asks.
  RunListWork(QStringLiteral("Auswahl wird kopiert"),
              BackgroundWork::Unit::kLines,
              lists_.Copy<QByteArray>(list, ranges, "\n", [](QByteArray text) {
                auto* data = new QMimeData;
                data->setData(QStringLiteral("text/plain"), text);
                QGuiApplication::clipboard()->setMimeData(data);
              }));
}

void MainWindow::CollectAndSave() {
  const QByteArray exceptions = ui_->ausnahmen->text().toUtf8();
  if (!RunListWork(QStringLiteral("Domains werden gesammelt"),
                   BackgroundWork::Unit::kLines,
                   lists_.Collect(std::string_view(exceptions.constData(),
                                                   exceptions.size())),
                   domains_model_.get())) {
    return;  // stopped: nothing added, nothing saved
  }
  const std::string file_name =
      ChooseFile(QStringLiteral("Save"), QFileDialog::AcceptSave,
                 QStringLiteral("alle Dateien"), save_choice_);
  if (!file_name.empty()) SaveDomains(file_name);
}

void MainWindow::SaveDomains(const std::string& file_name) {
  // In the background too: a pipe or a slow device must not freeze the
  // window, and waiting on one can be stopped.
  RunListWork(QStringLiteral("Domains werden gespeichert"),
              BackgroundWork::Unit::kNone, lists_.Save(file_name));
}
