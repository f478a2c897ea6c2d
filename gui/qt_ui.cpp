/*
 * Implements the Ui interface over the main window. Each call converts GBK strings to QString on
 * the way in and back on the way out, maps the core's enums to Qt's, and returns the core's own
 * ids. Most dialog calls first run SyncControls, so the window shows what the core changed before
 * a modal loop starts. The busy window, sound effect and media player are owned here through
 * unique_ptrs. SendProgress and KeepAlive pump the event loop so the window keeps painting during
 * long provider work.
 */
#include "gui/qt_ui.h"

#include <algorithm>

#include <QAudioOutput>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QInputDialog>
#include <QMediaPlayer>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSoundEffect>
#include <QUrl>

#include "gui/about_dialog.h"
#include "gui/change_pwd_dialog.h"
#include "gui/edit_image_dialog.h"
#include "gui/edit_name_card_dialog.h"
#include "gui/forward_dialog.h"
#include "gui/init_device.h"
#include "gui/login_dialog.h"
#include "gui/list_ctrl_view.h"
#include "gui/main_window.h"
#include "gui/material_dialog.h"
#include "gui/mms_preview_dialog.h"
#include "gui/new_user_dialog.h"
#include "gui/picture_settings_dialog.h"
#include "gui/proxy_dialog.h"
#include "gui/number_report_dialog.h"
#include "gui/select_file_dialog.h"
#include "gui/text.h"

namespace mervane {

namespace {

const QString kTitle = QStringLiteral("Zorvant-Mervane");

// Builds the menu recursively: a separator, a submenu for any item with children, and otherwise an
// action whose data holds the item's id so PopupMenu can return it. The checked flag both makes an
// action checkable and checks it, so an unchecked item carries no check mark at all.
void AddItems(QMenu& menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
        } else if (!item.submenu.empty()) {
            QMenu* sub = menu.addMenu(FromGbk(item.text));
            sub->setEnabled(item.enabled);
            AddItems(*sub, item.submenu);
        } else {
            QAction* action = menu.addAction(FromGbk(item.text));
            action->setData(item.id);
            action->setEnabled(item.enabled);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
        }
    }
}

// "Name (*.a)|*.a|Other|*.b" -> "Name (*.a);;Other (*.b)"
QString QtFilter(const std::string& filter) {
    const QStringList parts = FromGbk(filter).split('|', Qt::SkipEmptyParts);
    QStringList out;
    // Parts are taken in pairs, and a trailing name without patterns is dropped;
    // "Pictures|*.png;*.jpg" gives "Pictures (*.png *.jpg)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        // A name that already shows its patterns in brackets is kept as it is.
        if (!name.contains('(')) name += " (" + patterns + ")";
        out << name;
    }
    return out.join(";;");
}

}  // namespace

// Room beside a message box's title for the frame's icon and buttons.
constexpr int kTitleFrameRoom = 120;

QtUi::QtUi(MainWindow& window) : m_window(window) {}
QtUi::~QtUi() = default;

int QtUi::MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) {
    // Runs before the box opens, so the window shows the core's latest state while the modal loop
    // runs.
    m_window.SyncControls();
    // A box during a send (a failed batch, a warning) is no longer "submitting": the busy
    // window steps aside and comes back with the next batch's progress.
    if (m_busy) m_busy->Hide();
    QMessageBox box(&m_window);
    box.setWindowTitle(kTitle);
    box.setText(FromGbk(text));
    switch (icon) {
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::None: break;
    }
    switch (buttons) {
        case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"},
        {QMessageBox::Yes, "是(&Y)"}, {QMessageBox::No, "否(&N)"}};
    // box.button returns null for buttons this box lacks, so only the buttons that are present get
    // relabelled.
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(caption));
    // A short text would make the box narrower than its title, which the frame then cuts
    // ("Zo... e"): the box is at least as wide as the title and the frame's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int titleWidth = box.fontMetrics().horizontalAdvance(kTitle);
        // The spacer spans every column in a new last row, so its minimum width forces the box to
        // at least the title's width plus 120 pixels.
        grid->addItem(new QSpacerItem(titleWidth + kTitleFrameRoom, 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    switch (box.exec()) {
        case QMessageBox::Yes: return kIdYes;
        case QMessageBox::No: return kIdNo;
        case QMessageBox::Cancel: return kIdCancel;
        case QMessageBox::Ok: return kIdOk;
        // Any other result counts as OK for a one-button box and as Cancel otherwise.
        default: return buttons == MsgButtons::Ok ? kIdOk : kIdCancel;
    }
}

int QtUi::PopupMenu(const std::vector<MenuItem>& items) {
    m_window.SyncControls();
    QMenu menu(&m_window);
    AddItems(menu, items);
    const QAction* chosen = menu.exec(QCursor::pos());
    // A dismissed menu gives 0, so the core reads 0 as no choice.
    return chosen ? chosen->data().toInt() : 0;
}

std::optional<std::string> QtUi::OpenFileDialog(const FileDialogSpec& spec) {
    const QString file = QFileDialog::getOpenFileName(&m_window, FromGbk(spec.title),
                                                      FromGbk(spec.initialPath), QtFilter(spec.filter));
    // QFileDialog returns an empty name on cancel, which becomes nullopt.
    if (file.isEmpty()) return std::nullopt;
    return ToGbk(file);
}

std::optional<std::string> QtUi::SaveFileDialog(const FileDialogSpec& spec) {
    const QString file = QFileDialog::getSaveFileName(&m_window, FromGbk(spec.title),
                                                      FromGbk(spec.initialPath), QtFilter(spec.filter));
    if (file.isEmpty()) return std::nullopt;
    return ToGbk(file);
}

std::optional<std::string> QtUi::PromptString(const std::string& title, const std::string& label,
                                              const std::string& initial, std::size_t maxBytes) {
    bool ok = false;
    const QString text = QInputDialog::getText(&m_window, FromGbk(title), FromGbk(label),
                                               QLineEdit::Normal, FromGbk(initial), &ok);
    if (!ok) return std::nullopt;
    // A maxBytes of 0 means no limit; otherwise ToGbk is given that byte limit.
    return maxBytes ? ToGbk(text, maxBytes) : ToGbk(text);
}

void QtUi::ShowBusy(const std::string& text) {
    // The file name is appended directly to ProgramFolder's string.
    const QString background =
        QString::fromStdString(m_window.Dlg().ProgramFolder().string()) + "Parameter/提示框.png";
    // Replacing m_busy destroys any busy window already up, so there is at most one.
    m_busy = std::make_unique<CInitDevice>(background, &m_window);
    m_busy->Show(FromGbk(text));
}

// Destroying the window is what closes it, whereas MessageBox's Hide keeps it alive for the next
// SendProgress.
void QtUi::HideBusy() { m_busy.reset(); }

void QtUi::PlaySound(const std::string& path) {
    // A new effect per call replaces and destroys the previous one, so only the latest sound is
    // held.
    m_sound = std::make_unique<QSoundEffect>();
    m_sound->setSource(QUrl::fromLocalFile(FromGbk(path)));
    m_sound->play();
}

void QtUi::OpenHelp(const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(FromGbk(path)));
}

void QtUi::ShowAbout() { CAboutDlg::Run(&m_window); }

LoginChoice QtUi::LoginDialog(LoginForm& form) {
    m_window.SyncControls();
    return CLogin::Run(&m_window, form);
}

bool QtUi::NewUserDialog(NewUserForm& form) { return CNewUser::Run(&m_window, form); }

bool QtUi::ChangePasswordDialog(ChangePwdForm& form) { return CChangePwd::Run(&m_window, form); }

void QtUi::StartTimer(int id, int milliseconds) { m_window.SetTimer(id, milliseconds); }
void QtUi::KillTimer(int id) { m_window.StopTimer(id); }
void QtUi::PostMessage(int message, std::int64_t w, std::int64_t l) { m_window.Post(message, w, l); }
void QtUi::MinimizeWindow() { m_window.Minimize(); }
void QtUi::RestoreWindow() { m_window.Restore(); }
bool QtUi::IsWindowMinimized() const { return m_window.IsMinimized(); }
void QtUi::EndDialog() { m_window.End(); }

// mms (pictures).
bool QtUi::PictureSettingsDialog(PictureSettingsForm& form) {
    return CSetPicture::Run(&m_window, form);
}
bool QtUi::EditImageDialog(EditImageForm& form) {
    return mervane::EditImageDialog::Run(&m_window, form);
}

// mms (frames and preview).
std::optional<std::string> QtUi::ClipboardImage() {
    // The clipboard picture is re-encoded as PNG and returned as raw bytes in a std::string; no
    // picture or a failed encode gives nullopt.
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return bytes.toStdString();
}

void QtUi::MmsPreviewDialog(const MmsPreviewForm& form) {
    m_window.SyncControls();
    CBrowseMms::Run(&m_window, form);
}

bool QtUi::PlayMedia(const std::string& path) {
    // Any previous player is torn down first, so at most one medium is open.
    CloseMedia();
    m_mediaOutput = std::make_unique<QAudioOutput>();
    m_media = std::make_unique<QMediaPlayer>();
    m_media->setAudioOutput(m_mediaOutput.get());
    m_media->setSource(QUrl::fromLocalFile(FromGbk(path)));
    // Only an error already reported when the source is set is caught here; a later one shows up
    // through MediaPlaying.
    if (m_media->error() != QMediaPlayer::NoError) {
        CloseMedia();
        return false;
    }
    m_media->play();
    return true;
}

bool QtUi::MediaPlaying() const {
    // A player that failed after starting counts as not playing.
    return m_media && m_media->error() == QMediaPlayer::NoError &&
           m_media->playbackState() == QMediaPlayer::PlayingState;
}

void QtUi::CloseMedia() {
    // The player is stopped and destroyed before the audio output it sends to.
    if (m_media) m_media->stop();
    m_media.reset();
    m_mediaOutput.reset();
}

void QtUi::FocusControl(int id) {
    m_window.SyncControls();
    QWidget* widget = m_window.Control(id);
    // An id with no widget is ignored.
    if (!widget) return;
    widget->setFocus();
    // The selection the core gave has been mirrored; bring it into view.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) plain->ensureCursorVisible();
}

void QtUi::ScrollControl(int id, int lines) {
    // A plain-text editor's scroll bar counts lines.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_window.Control(id))) {
        QScrollBar* bar = plain->verticalScrollBar();
        // The change is in lines, and QScrollBar clamps it to its range, so scrolling past either
        // end stops there.
        bar->setValue(bar->value() + lines);
    }
}

// mms (document)
bool QtUi::SelectFileDialog(SelectFileForm& form) { return CSelectFile::Run(&m_window, form); }
bool QtUi::MaterialDialog(MaterialForm& form) { return CEditMMSStorage::Run(&m_window, form); }

// addressbook
bool QtUi::EditNameCardDialog(NameCardForm& form) {
    m_window.SyncControls();
    // Just below the edited row, at the left edge of the list.
    QPoint topLeft = m_window.mapToGlobal(QPoint(0, m_window.height() / 2));
    if (auto* list = qobject_cast<ListCtrlView*>(m_window.Control(form.listId))) {
        const QRect row = list->visualRect(list->model()->index(form.row, 0));
        // An invalid index gives an invalid rect, which opens the dialog at the viewport's top. A
        // row spanning y 40 to 59 puts the dialog at y 60.
        const int bottom = row.isValid() ? row.bottom() + 1 : 0;
        topLeft = list->viewport()->mapToGlobal(QPoint(0, bottom));
    }
    const QString background =
        QString::fromStdString(m_window.Dlg().ProgramFolder().string()) + "Parameter/编辑名片.png";
    return CEditNameCard::Run(&m_window, background, topLeft, form);
}

void QtUi::NumberReportDialog(const NumberReportForm& form) {
    m_window.SyncControls();
    CNumberReport::Run(&m_window, form);
}

// shell (system page)
bool QtUi::ProxyDialog(ProxyForm& form) { return CSetProxy::Run(&m_window, form); }

ForwardChoice QtUi::ForwardDialog(ForwardForm& form) { return CSettransfer::Run(&m_window, form); }

bool QtUi::SendProgress(const std::string& text, std::size_t done, std::size_t total) {
    // The first progress call of a send creates the busy window with a Stop button, and later
    // calls reuse it.
    if (!m_busy) {
        ShowBusy(text);
        m_busy->EnableStop();
    }
    // The count on a line of its own, so the window's large face never cuts it off.
    m_busy->Show(FromGbk(text) + QString("\n(%1/%2)").arg(done).arg(total));
    // The window paints and takes the Stop click; the main window drops the commands that
    // arrive meanwhile.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // A false result tells the core to stop sending.
    return !m_busy->StopRequested();
}

void QtUi::KeepAlive() {
    // What the core changed before the call is shown; a Stop pressed now stays with the busy
    // window until the send asks for it between batches.
    m_window.SyncControls();
    // Without a time limit, this processes the events pending at the time of the call.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace mervane
