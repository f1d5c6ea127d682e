#include "ui/main_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "core/domain_collection.h"
#include "ui/application.h"
#include "ui_main_window.h"
#include "window/placement.h"
#include "window/texts.h"

namespace {

QRect ToQRect(const window::Rect& rect) {
  return {rect.left, rect.top, rect.width, rect.height};
}

// Takes width() and height() rather than right() and bottom(), which QRect puts one pixel short: a
// rectangle at left 0 with width 100 has right() 99.
window::Rect ToRect(const QRect& rect) {
  return {rect.left(), rect.top(), rect.width(), rect.height()};
}

// Wide enough for the file dialogs' name, size, type and date columns.
constexpr QSize kFileDialogSize(960, 560);

// The local files and folders a drag carries; empty when it carries
// anything else too.
std::vector<std::string> DraggedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (data == nullptr) return files;
  for (const QUrl& url : data->urls()) {
    // One address that is not a local file rejects the whole drag: two files and a web link
    // together give an empty result, not two files.
    if (!url.isLocalFile()) return {};
    files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return files;
}

// Gives the places beside the folder room for their names and, once a
// folder is listed, the size, type and date columns the width of their
// contents and the name column the rest, so that all read in full.
void FitColumns(QFileDialog& dialog) {
  // The parts of the dialog are found by the object names Qt gives them, so each may come back
  // null and is tested before use.
  if (auto* splitter =
          dialog.findChild<QSplitter*>(QStringLiteral("splitter"))) {
    constexpr int kPlacesWidth = 160;  // "Computer" and the home folder
    splitter->setSizes({kPlacesWidth, dialog.width() - kPlacesWidth});
  }
  auto* model = dialog.findChild<QFileSystemModel*>();
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (model == nullptr || view == nullptr) return;
  // Column widths depend on the entries, which the model loads later, so they are fitted whenever
  // a folder has been listed. With the view as context, the connection ends with it.
  QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
    int others = 0;
    for (int column = 1; column < view->header()->count(); ++column) {
      view->resizeColumnToContents(column);
      others += view->columnWidth(column);
    }
    constexpr int kMinNameWidth = 200;
    // With a viewport of 700 pixels and 350 taken by the other columns, the name column gets 350.
    // If the others take 600, it stays at 200 and the columns run past the viewport.
    view->setColumnWidth(
        0, std::max(kMinNameWidth, view->viewport()->width() - others));
  });
}

// Qt's file dialog, which gives a name without an extension the shown
// filter's before it looks for the file and asks whether to replace it.
class FileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // Must be set before the dialog is shown, since accept() calls it untested and an empty
  // std::function throws.
  std::function<QString(const QString& filter)> extension_of_;

 protected:
  void accept() override {
    // Has to precede the base class's accept(), which completes the typed name with the suffix set
    // at that time. It is set afresh because the user may have switched the filter.
    setDefaultSuffix(extension_of_(selectedNameFilter()));
    QFileDialog::accept();
  }
};

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      addresses_model_(std::make_unique<StringListModel>(lists().addresses())),
      domains_model_(std::make_unique<StringListModel>(
          lists().domains(), commands_.CutLength(window::ListId::kDomains),
          true)) {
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
  CreateCheckBoxes();
  const auto load = [this] { commands_.Load(); };
  const auto collect = [this] { commands_.CollectAndSave(); };
  connect(ui_->Button1, &QPushButton::clicked, this, load);
  connect(ui_->Button2, &QPushButton::clicked, this, collect);
  connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this,
          load);
  connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this,
          collect);
  ui_->ListBox1->SetKind(window::ListKind::kAddresses);
  ui_->ListBox1->setAccessibleName(QString::fromUtf8(window::kAddressesName));
  ui_->ListBox2->setAccessibleName(QString::fromUtf8(window::kDomainsName));
  ui_->ausnahmen->setAccessibleName(QString::fromUtf8(window::kExceptionsName));
  ui_->Button1->setToolTip(QString::fromUtf8(window::kLoadTooltip));
  ui_->Button2->setToolTip(QString::fromUtf8(window::kCollectTooltip));
  connect(ui_->ListBox1, &UniformListView::pasteRequested, this,
          [this] { commands_.Paste(); });
  for (const auto& [view, list] :
       {std::pair{ui_->ListBox1, window::ListId::kAddresses},
        std::pair{ui_->ListBox2, window::ListId::kDomains}}) {
    connect(view, &UniformListView::copyRequested, this,
            [this, list = list](const std::vector<window::RowRange>& ranges) {
              commands_.Copy(list, ranges);
            });
  }
#if QT_CONFIG(sessionmanager)
  // The session manager asks before it ends the session, and the program.
  connect(qApp, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager&) { EndForSession(); });
#endif
  ShowCounts();
}

// Defined here, where ui_main_window.h has made Ui::MainWindow a complete type, which the
// unique_ptr needs to delete it; the header merely declares it.
MainWindow::~MainWindow() = default;

// Makes the three boxes as children of the window, which deletes them. They get their places in
// resizeEvent().
void MainWindow::CreateCheckBoxes() {
  address_mode_ =
      new QCheckBox(QString::fromUtf8(window::kAddressModeLabel), this);
  address_mode_->setObjectName(QStringLiteral("adressenErkennen"));
  address_mode_->setToolTip(
      QString::fromStdString(window::AddressModeTooltip()));
  free_mail_ = new QCheckBox(QString::fromUtf8(window::kFreeMailLabel), this);
  free_mail_->setObjectName(QStringLiteral("freemailAuslassen"));
  free_mail_->setToolTip(QString::fromStdString(window::FreeMailTooltip()));
  group_ = new QCheckBox(QString::fromUtf8(window::kGroupLabel), this);
  group_->setObjectName(QStringLiteral("subdomainsZusammenfassen"));
  group_->setToolTip(QString::fromStdString(window::GroupTooltip()));
  // Each call puts its second widget directly after its first, so the calls must follow the chain:
  // exceptions field, address mode, free mail, grouping.
  setTabOrder(ui_->ausnahmen, address_mode_);
  setTabOrder(address_mode_, free_mail_);
  setTabOrder(free_mail_, group_);
  // The mode also changes what the exceptions field's tooltip says, so both are updated together.
  connect(address_mode_, &QCheckBox::toggled, this, [this](bool on) {
    commands_.SetAddressMode(on);
    ui_->ausnahmen->setToolTip(
        QString::fromStdString(window::ExceptionsTooltip(on)));
  });
  connect(free_mail_, &QCheckBox::toggled, this,
          [this](bool on) { commands_.SetWithoutFreeMail(on); });
  connect(group_, &QCheckBox::toggled, this,
          [this](bool on) { commands_.SetGrouping(on); });
}

void MainWindow::LoadSoon(std::vector<std::string> file_names) {
  commands_.LoadFilesSoon(std::move(file_names));
}

void MainWindow::HandOverSoon(std::vector<std::string> file_names) {
  commands_.HandOverSoon(std::move(file_names));
}

void MainWindow::BringToFront() {
  // Restricted to a minimized window, because showNormal() would also take a maximized one back to
  // its normal size.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void MainWindow::ShowCounts() {
  ui_->addressCount->setText(
      QString::fromStdString(commands_.CountText(window::ListId::kAddresses)));
  ui_->domainCount->setText(
      QString::fromStdString(commands_.CountText(window::ListId::kDomains)));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (commands_.MayClose()) {
    event->accept();
  } else {
    event->ignore();  // hidden, and closed once the work has ended
  }
}

// There is no layout object: every place is computed anew from the inner size, so the result does
// not depend on earlier sizes.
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
  address_mode_->setGeometry(ToQRect(places.address_mode));
  free_mail_->setGeometry(ToQRect(places.free_mail));
  group_->setGeometry(ToQRect(places.group));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers a drop only where the drag was accepted on entering, so a drag that is refused
  // here does not reach dropEvent().
  if (!DraggedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> files = DraggedFiles(event->mimeData());
  if (files.empty()) return;
  event->acceptProposedAction();
  // After the drop has been answered, so that the source is not kept
  // waiting while the files load.
  LoadSoon(std::move(files));
}

// Blocks in the dialog's own event loop until the user decides. Gives no value on cancelling, else
// the path as bytes and the index of the chosen filter in question.filters.
std::optional<window::FileChoice> MainWindow::ChooseFile(
    const window::FileQuestion& question) {
  // A new dialog each time: a reused one keeps its name completer's popup
  // on screen after it closes, where it swallows the next click.
  FileDialog dialog(this);
  dialog.setObjectName(QString::fromUtf8(question.name));
  // Qt's own dialog behaves alike on every desktop.
  dialog.setOptions(QFileDialog::DontUseNativeDialog |
                    QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(question.kind == window::FileQuestion::Kind::kOpen
                           ? QFileDialog::AcceptOpen
                           : QFileDialog::AcceptSave);
  // AnyFile also lets a name through that does not exist yet, which saving needs.
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const window::FileFilter& filter : question.filters) {
    // "*" rather than "*.*" for every file: "*.*" would hide names without
    // a dot.
    const QStringList extensions =
        QString::fromUtf8(filter.extension).split(u';', Qt::SkipEmptyParts);
    // A filter "Text" with extensions "txt;csv" becomes "Text (*.txt *.csv)", and one without
    // extensions "Text (*)". Both parts go into one arg() call, so a percent sign in the
    // description is not taken for a placeholder. The order must stay that of question.filters,
    // which filter_index relies on.
    filters << QStringLiteral("%1 (*%2)")
                   .arg(QString::fromUtf8(filter.description),
                        extensions.isEmpty()
                            ? QString()
                            : QStringLiteral(".") +
                                  extensions.join(QStringLiteral(" *.")));
  }
  dialog.setNameFilters(filters);
  // The filter shown, named without its pattern where the dialog hides it.
  const auto filter_index = [&question, &filters](const QString& shown) {
    // A text that matches no filter counts as the first one, so there must be at least one filter.
    // Of several that match, the last wins.
    std::size_t index = 0;
    for (std::size_t i = 0; i < question.filters.size(); ++i) {
      if (shown == filters.at(static_cast<qsizetype>(i)) ||
          shown == QString::fromUtf8(question.filters[i].description)) {
        index = i;
      }
    }
    return index;
  };
  // The captured references are to locals of this method, which live while exec() runs and
  // accept() may call this.
  dialog.extension_of_ = [&question, &filter_index](const QString& shown) {
    // Takes the first extension of several: with "txt;csv", a typed "liste" becomes "liste.txt". A
    // filter without extensions gives an empty suffix, which adds nothing.
    return QString::fromUtf8(question.filters[filter_index(shown)].extension)
        .section(u';', 0, 0);
  };
  // Sized before FitColumns(), which divides up the dialog's width.
  dialog.resize(kFileDialogSize.boundedTo(screen()->availableSize()));
  FitColumns(dialog);
  if (!question.offer.empty()) {
    dialog.selectFile(QFile::decodeName(question.offer.c_str()));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  const std::size_t filter = filter_index(dialog.selectedNameFilter());
  return window::FileChoice{
      QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString(),
      filter};
}

void MainWindow::ShowFailure(const core::Failure& failure) {
  Application::ShowFailure(failure);
}

bool MainWindow::Confirm(const std::string& question) {
  return Application::Confirm(question);
}

bool MainWindow::Offer(const std::string& text, const std::string& action) {
  return Application::Offer(text, action);
}

void MainWindow::TickAddressMode() { address_mode_->setChecked(true); }

StringListModel& MainWindow::ModelOf(window::ListId list) {
  return list == window::ListId::kAddresses ? *addresses_model_
                                            : *domains_model_;
}

// Starts the model's reset and keeps it open in changing_, so it must be called before the list is
// altered. One change is open at a time: a second call would first end the one before.
void MainWindow::ListChanging(window::ListId list) {
  changing_.emplace(ModelOf(list));
}

// Destroying the Change ends the reset, and the views read the list again. The list needs no
// naming, since the open Change holds its model.
void MainWindow::ListChanged(window::ListId) {
  changing_.reset();
  ShowCounts();
}

std::string MainWindow::ExceptionsText() {
  return ui_->ausnahmen->text().toStdString();
}

// No value means that the clipboard holds no text; an empty text gives an empty string.
std::optional<std::string> MainWindow::ClipboardText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return std::nullopt;
  return data->text().toStdString();
}

// Splits copying in two: the bytes are allocated now, and the returned function puts them on the
// clipboard. Until it is called, the clipboard keeps what it held.
std::function<void()> MainWindow::PrepareClipboard(std::string text) {
  // Handed over as UTF-8 bytes, which X11 serves as they are: no UTF-16
  // copy of a long text, neither now nor when another program asks.
  auto bytes = std::make_shared<QByteArray>(
      text.data(), static_cast<qsizetype>(text.size()));
  return [bytes] {
    // The clipboard takes ownership of the object, so nothing here deletes it.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), std::move(*bytes));
    QGuiApplication::clipboard()->setMimeData(data);
  };
}

void MainWindow::RunWaitingSoon() {
  QTimer::singleShot(0, this, [this] { commands_.RunWaiting(); });
}

void MainWindow::HideWindow() { hide(); }

void MainWindow::CloseWindow() {
  close();
  // Qt ends its loop as the last visible window closes; this one was
  // hidden while its work stopped.
  if (QGuiApplication::quitOnLastWindowClosed()) QCoreApplication::quit();
}
