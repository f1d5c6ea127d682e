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
#include <QLocale>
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
#include "ui/window_placement.h"
#include "ui_main_window.h"

namespace {

// Where the window's frame stands and how large it is, as designed, and the
// client area inside that frame.
constexpr QRect kDesignedFrame(233, 103, 1302, 654);
constexpr QSize kDesignedClient(1286, 627);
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

// Marks `window` busy with `work` for as long as it lives.
class Busy {
 public:
  Busy(BackgroundWork*& running, BackgroundWork& work) : running_(running) {
    running_ = &work;
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
  ~Busy() { running_ = nullptr; }

 private:
  BackgroundWork*& running_;
};

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      addresses_model_(std::make_unique<StringListModel>(addresses_)),
      domains_model_(
          std::make_unique<StringListModel>(domains_, core::kMaxDomainLength)) {
  ui_->setupUi(this);
  setMinimumSize(MinimumClientSize());
  const QRect frame =
      FitOnScreen(kDesignedFrame, screen()->availableGeometry());
  move(frame.topLeft());
  resize(kDesignedClient - (kDesignedFrame.size() - frame.size()));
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
  const auto count = [](std::size_t entries, const QString& one,
                        const QString& many) {
    return entries == 1 ? QStringLiteral("1 ") + one
                        : QLocale().toString(qulonglong{entries}) +
                              QLatin1Char(' ') + many;
  };
  ui_->addressCount->setText(count(addresses_.Count(),
                                   QStringLiteral("Adresse"),
                                   QStringLiteral("Adressen")));
  ui_->domainCount->setText(count(domains_.Count(), QStringLiteral("Domain"),
                                  QStringLiteral("Domains")));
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
  const ComponentPlaces places = PlaceComponents(event->size());
  ui_->ListBox1->setGeometry(places.addresses);
  ui_->ListBox2->setGeometry(places.domains);
  ui_->Button1->setGeometry(places.load);
  ui_->Button2->setGeometry(places.collect);
  ui_->ausnahmen->setGeometry(places.exceptions);
  ui_->addressCount->setGeometry(places.address_count);
  ui_->domainCount->setGeometry(places.domain_count);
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

bool MainWindow::RunInBackground(
    const QString& label, BackgroundWork::Unit unit,
    const std::function<void(const core::Progress&)>& work,
    std::exception_ptr& failure) {
  BackgroundWork background(this, label, unit);
  const Busy busy(running_, background);
  return background.Run([&](const core::Progress& progress) {
    try {
      work(progress);
    } catch (const core::Failure&) {
      failure = std::current_exception();
    }
  });
}

void MainWindow::LoadFile(const std::string& file_name) {
  ReplaceAddresses(QStringLiteral("Adressdatei wird geladen"),
                   BackgroundWork::Unit::kBytes,
                   [&](core::StringList& list, const core::Progress& progress) {
                     core::LoadLinesFromFile(list, file_name, progress);
                   });
}

void MainWindow::PasteAddresses() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return;  // a picture, say
  const QByteArray text = data->text().toUtf8();
  ReplaceAddresses(
      QStringLiteral("Adressen werden eingefügt"), BackgroundWork::Unit::kNone,
      [&](core::StringList& list, const core::Progress&) {
        core::LoadLinesFromText(
            list, std::string_view(text.constData(),
                                   static_cast<std::size_t>(text.size())));
      });
}

void MainWindow::ReplaceAddresses(
    const QString& label, BackgroundWork::Unit unit,
    const std::function<void(core::StringList&, const core::Progress&)>& fill) {
  core::StringList filled(core::StringList::Order::kAsAdded,
                          StringListModel::kMaxRows);
  std::exception_ptr failure;
  const bool finished = RunInBackground(
      label, unit,
      [&](const core::Progress& progress) { fill(filled, progress); }, failure);
  if (!finished) return;
  // A refused line keeps the lines before it; other failures leave none,
  // and the list as it was.
  if (!failure || filled.Count() > 0) {
    const StringListModel::Change change(*addresses_model_);
    addresses_ = std::move(filled);
  }
  if (failure) std::rethrow_exception(failure);
}

void MainWindow::CollectAndSave() {
  const std::string exceptions =
      core::ExceptionsForBothEncodings(ui_->ausnahmen->text().toStdString());
  // Collected into a copy while the lists on screen are only read; the copy
  // takes their place once the run has ended.
  core::StringList collected(core::StringList::Order::kSorted,
                             StringListModel::kMaxRows);
  bool copied = false;
  std::exception_ptr failure;
  const bool finished = RunInBackground(
      QStringLiteral("Domains werden gesammelt"), BackgroundWork::Unit::kLines,
      [&](const core::Progress& progress) {
        for (std::size_t i = 0; i < domains_.Count(); ++i) {
          collected.Add(domains_[i]);
        }
        copied = true;
        core::CollectDomains(addresses_, exceptions, collected, progress);
      },
      failure);
  if (!finished) return;  // stopped: nothing added, nothing saved
  if (copied) {
    const StringListModel::Change change(*domains_model_);
    domains_ = std::move(collected);
  }
  if (failure) std::rethrow_exception(failure);

  const std::string file_name =
      ChooseFile(QStringLiteral("Save"), QFileDialog::AcceptSave,
                 QStringLiteral("alle Dateien"), save_choice_);
  if (!file_name.empty()) SaveDomains(file_name);
}

void MainWindow::SaveDomains(const std::string& file_name) {
  // In the background too: a pipe or a slow device must not freeze the
  // window, and waiting on one can be stopped.
  std::exception_ptr failure;
  RunInBackground(
      QStringLiteral("Domains werden gespeichert"), BackgroundWork::Unit::kNone,
      [&](const core::Progress& progress) {
        core::SaveLinesToFile(domains_, file_name, progress);
      },
      failure);
  if (failure) std::rethrow_exception(failure);
}
