/*
 * The main window is a frameless 800×600 window that hosts the core dialog object CTarvexDlg,
 * draws its pages with a full-size movie, and mirrors the core's controls as Qt widgets. Every
 * call into the core goes through Run, which never nests. A call arriving while another runs is
 * queued and played after it, and after each handler SyncControls copies the controls the core
 * marked dirty onto the widgets. User input flows the other way through ConnectInputs, which first
 * writes the new value into the core's ControlSet and then sends the event. Keys, focus changes,
 * timers, posted messages, tray clicks and closing all enter the core through Run as well.
 */
#include "gui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "common/gbk.h"
#include "gui/browse_msg.h"
#include "gui/list_ctrl_view.h"
#include "gui/prompt_msg.h"
#include "gui/qt_ui.h"
#include "gui/shockwave_flash.h"
#include "gui/text.h"
#include "gui/tree_ctrl_ex.h"
#include "shell/control_ids.h"
#include "shell/page_layout.h"

namespace mervane {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A string that does not match the 14-digit pattern gives an invalid QDateTime, which
// MirrorControl then ignores.
QDateTime FromStamp(const std::string& stamp) {
    return QDateTime::fromString(QString::fromStdString(stamp), QStringLiteral("yyyyMMddHHmmss"));
}

// The window's icon: the product's initial on the accent colour.
QIcon ProductIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x6f, 0xb5));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pixmap.rect(), 12, 12);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("M"));
    return QIcon(pixmap);
}

// The up-down arrows tied to an edit.
class UpDownArrows : public QWidget {
public:
    explicit UpDownArrows(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_up = new QToolButton(this);
        m_up->setArrowType(Qt::UpArrow);
        m_down = new QToolButton(this);
        m_down->setArrowType(Qt::DownArrow);
        for (QToolButton* b : {m_up, m_down}) {
            b->setAutoRepeat(true);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            layout->addWidget(b);
        }
    }
    QToolButton* m_up;
    QToolButton* m_down;
};

}  // namespace

// Carries the core's movie calls to the player widget.
class MovieBridge : public MoviePlayer {
public:
    // Converts the core's GBK strings to QString for the player; the player must outlive the
    // bridge.
    explicit MovieBridge(CShockwaveFlash& movie) : m_movie(movie) {}
    bool LoadMovie(int layer, const std::string& path) override {
        return m_movie.LoadMovie(layer, FromGbk(path));
    }
    void Play() override { m_movie.Play(); }
    void SetVariable(const std::string& name, const std::string& value) override {
        m_movie.SetVariable(FromGbk(name), FromGbk(value));
    }

private:
    CShockwaveFlash& m_movie;
};

MainWindow::MainWindow(const QString& executablePath, std::uint16_t movieChecksum)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    // m_ui is created first because the core object takes it by reference.
    m_ui = std::make_unique<QtUi>(*this);
    m_dlg = std::make_unique<CTarvexDlg>(*m_ui, ToGbk(executablePath), movieChecksum);
    setWindowTitle(QString::fromUtf8(CTarvexDlg::kTitle));
    setWindowIcon(ProductIcon());
    setFixedSize(kWidth, kHeight);

    // The movie covers the whole window. The core reaches it only through the bridge attached
    // below, and its FSCommand calls come back to the core.
    m_movie = new CShockwaveFlash(this);
    m_movie->setGeometry(0, 0, kWidth, kHeight);
    m_movieBridge = std::make_unique<MovieBridge>(*m_movie);
    m_dlg->Movie().Attach(m_movieBridge.get());
    connect(m_movie, &CShockwaveFlash::FSCommand, this, [this](const QString& cmd, const QString& arg) {
        const std::string command = ToGbk(cmd), argument = ToGbk(arg);
        // A command that comes while a provider call of the window waits is dropped, as the
        // core drops it, not run after the call (a Send pressed twice sends once); a page
        // command still comes after the call, the movie having turned its page already.
        if (m_dlg->Busy() && PageOfCommand(command.c_str()) < 0) return;
        Run([this, command, argument] { m_dlg->OnMovieCommand(command, argument); });
    });

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        m_tray->setToolTip(windowTitle().left(127));
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            // A right-button activation reaches the core as a right-button-down tray message and a
            // left click as a left-button-down one. Other activation kinds are dropped.
            const std::int64_t mouse = r == QSystemTrayIcon::Context ? kWmRButtonDown : kWmLButtonDown;
            if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::Context)
                Run([this, mouse] { m_dlg->OnMessage(kMsgTray, 0, mouse); });
        });
        m_tray->show();
    }
    // The filter is installed on the application so that keys, focus changes, mouse presses and
    // hides of every child widget pass through eventFilter.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    // Detaching before the bridge and movie are destroyed keeps the core from holding a pointer to
    // them.
    m_dlg->Movie().Attach(nullptr);
}

// Returns nullptr for ids that have no widget, including ids looked up before BuildControls has
// run.
QWidget* MainWindow::Control(int id) const {
    auto it = m_widgets.find(id);
    return it == m_widgets.end() ? nullptr : it->second;
}

void MainWindow::CentreOnScreen() {
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Centres the fixed 800×600 size in the screen's available area, leaving the taskbar out.
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
}

void MainWindow::Start() {
    CentreOnScreen();
    show();
    // Controls are built and the core initialised on the first event-loop turn after show(). Going
    // through Run means SyncControls mirrors the core's initial state at once.
    QTimer::singleShot(0, this, [this] {
        Run([this] {
            BuildControls();
            m_dlg->OnInitDialog();
        });
    });
}

// The depth counter makes the core single-entry. A handler that arrives while another is running,
// for example from a signal emitted inside it, is queued instead of nesting. After the handler,
// dirty controls are synced before the depth drops, so queued work sees widgets that match the
// core.
void MainWindow::Run(const std::function<void()>& handler) {
    if (m_depth > 0) {
        m_pending.push_back(handler);
        return;
    }
    ++m_depth;
    handler();
    SyncControls();
    --m_depth;
    RunPending();
}

void MainWindow::RunPending() {
    // Queued handlers run in arrival order, and timer ticks run only once no handler is waiting.
    // The loop stops as soon as a nested Run raises the depth.
    while (m_depth == 0 && (!m_pending.empty() || !m_pendingTicks.empty())) {
        if (!m_pending.empty()) {
            auto next = std::move(m_pending.front());
            m_pending.erase(m_pending.begin());
            Run(next);
        } else {
            const int id = *m_pendingTicks.begin();
            m_pendingTicks.erase(m_pendingTicks.begin());
            Run([this, id] { m_dlg->OnTimer(id); });
        }
    }
}

void MainWindow::BuildControls() {
    // Building happens only once; a second call finds the map filled and returns.
    if (!m_widgets.empty()) return;
    for (const ControlSpec& spec : MainWindowControls()) {
        // The Window spec is the main window itself and gets no widget of its own.
        if (spec.kind == ControlKind::Window) continue;
        QWidget* w = nullptr;
        switch (spec.kind) {
            case ControlKind::Edit:
            case ControlKind::Password: {
                auto* edit = new QLineEdit(this);
                if (spec.kind == ControlKind::Password) edit->setEchoMode(QLineEdit::Password);
                w = edit;
                break;
            }
            case ControlKind::MultiEdit: w = new QPlainTextEdit(this); break;
            case ControlKind::Static: w = new QLabel(this); break;
            case ControlKind::Check: w = new QCheckBox(this); break;
            case ControlKind::Radio: {
                auto* radio = new QRadioButton(this);
                radio->setAutoExclusive(false);  // the core keeps each pair exclusive
                w = radio;
                break;
            }
            case ControlKind::Combo: w = new QComboBox(this); break;
            case ControlKind::List: w = new ListCtrlView(this); break;
            case ControlKind::Tree: {
                auto* tree = new CTreeCtrlEx(this);
                tree->setHeaderHidden(true);
                w = tree;
                break;
            }
            case ControlKind::DateTime: w = new QDateTimeEdit(this); break;
            case ControlKind::UpDown: w = new UpDownArrows(this); break;
            case ControlKind::Button: w = new QPushButton(this); break;
            case ControlKind::Window: break;
        }
        // Each widget starts hidden at the spec's rectangle. MirrorControl later shows it when the
        // core's state says it is visible.
        w->setObjectName(QStringLiteral("ctl%1").arg(spec.id));
        w->setGeometry(spec.rect.left, spec.rect.top, spec.rect.width, spec.rect.height);
        w->hide();
        m_widgets[spec.id] = w;
        ConnectInputs(spec.id, w);
    }
    // The prompt and detail windows are not in m_widgets. SyncControls handles their ids
    // separately.
    const QString background =
        QString::fromStdString(m_dlg->ProgramFolder().string()) + "Parameter/提示框.png";
    m_prompt = new CPromptMsg(background, this);
    // Asking for the main window restores it directly, without a call into the core.
    connect(m_prompt, &CPromptMsg::mainWindowWanted, this, [this] {
        Restore();
    });
    // records: the detail window, created hidden; its own closing and clearing go to the core.
    m_browse = new CBrowseMsg(
        QString::fromStdString(m_dlg->ProgramFolder().string()) + "Parameter/信息浏览.png", this);
    connect(m_browse, &CBrowseMsg::closedByUser, this, [this] {
        Run([this] { m_dlg->OnControlEvent({ControlEvent::Type::Closed, ctl::kBrowseMsgWindow}); });
    });
    connect(m_browse, &CBrowseMsg::clearClicked, this, [this] {
        Run([this] { m_dlg->OnControlEvent({ControlEvent::Type::Clicked, ctl::kBrowseMsgWindow}); });
    });
}

void MainWindow::ConnectInputs(int id, QWidget* w) {
    // The text captured by this helper rides inside the event. For the plain edit kinds the value
    // is written into the ControlSet before the event, so the core already sees it when handling
    // the event.
    auto event = [this, id](ControlEvent::Type type, int index = -1, std::string text = {}) {
        Run([this, id, type, index, text] {
            m_dlg->OnControlEvent(ControlEvent{type, id, index, text});
        });
    };
    // Taken by reference, so the lambdas below rely on the core object living as long as the
    // widgets.
    ControlSet& controls = m_dlg->Controls();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // textEdited fires only for user typing, so text set by MirrorControl is never reported
        // back as input.
        connect(edit, &QLineEdit::textEdited, this, [&controls, id, event](const QString& t) {
            controls.InputText(id, ToGbk(t));
            event(ControlEvent::Type::TextChanged);
        });
        auto selection = [&controls, id, edit] {
            const QString t = edit->text();
            // Without a selection, the caret counts as an empty selection at the caret. Offsets go
            // to the core as GBK byte offsets of the same text.
            const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            const int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
            controls.InputSelection(id, GbkOffset(t, start), GbkOffset(t, end));
        };
        connect(edit, &QLineEdit::cursorPositionChanged, this, selection);
        connect(edit, &QLineEdit::selectionChanged, this, selection);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        // textChanged also fires on programmatic changes; MirrorControl's signal blocker keeps its
        // own setPlainText from coming back here.
        connect(text, &QPlainTextEdit::textChanged, this, [&controls, id, event, text] {
            controls.InputText(id, ToGbkLines(text->toPlainText()));
            event(ControlEvent::Type::TextChanged);
        });
        auto selection = [&controls, id, text] {
            const QTextCursor cursor = text->textCursor();
            const QString t = text->toPlainText();
            controls.InputSelection(id, GbkLinesOffset(t, cursor.selectionStart()),
                                    GbkLinesOffset(t, cursor.selectionEnd()));
        };
        connect(text, &QPlainTextEdit::cursorPositionChanged, this, selection);
        connect(text, &QPlainTextEdit::selectionChanged, this, selection);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // The checked state is recorded only for checkable buttons, which MirrorControl makes of
        // check and radio controls; plain buttons send just the click.
        connect(button, &QAbstractButton::clicked, this, [&controls, id, event, button] {
            if (button->isCheckable()) controls.InputCheck(id, button->isChecked() ? 1 : 0);
            event(ControlEvent::Type::Clicked);
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // activated fires for user choices only, not for setCurrentIndex during mirroring.
        connect(combo, &QComboBox::activated, this, [&controls, id, event](int index) {
            controls.InputComboSelection(id, index);
            event(ControlEvent::Type::ComboSelected, index);
        });
    } else if (auto* list = qobject_cast<ListCtrlView*>(w)) {
        connect(list, &ListCtrlView::rowsSelected, this, [&controls, id, event](const std::vector<int>& rows) {
            controls.InputListSelection(id, rows);
            event(ControlEvent::Type::ListSelChanged);
        });
        connect(list, &ListCtrlView::rowDoubleClicked, this,
                [event](int row) { event(ControlEvent::Type::DoubleClick, row); });
        connect(list, &ListCtrlView::contextMenuAt, this,
                [event](int row) { event(ControlEvent::Type::ContextMenu, row); });
        // A click on a column header reaches the core as a click on the list with the column.
        connect(list, &ListCtrlView::columnClicked, this,
                [event](int column) { event(ControlEvent::Type::Clicked, column); });
    } else if (auto* tree = qobject_cast<CTreeCtrlEx*>(w)) {
        // Tree input goes to OnTreeInput rather than OnControlEvent, with the control id filled in
        // here.
        auto input = [this, id](TreeInput in) {
            in.id = id;
            Run([this, in] { m_dlg->OnTreeInput(in); });
        };
        using T = TreeInput::Type;
        connect(tree, &CTreeCtrlEx::clickApplied, this, [input](int item, bool ctrl, bool shift) {
            input({T::Click, 0, item, ctrl, shift});
        });
        connect(tree, &CTreeCtrlEx::selectOnlyRequested, this,
                [input](int item) { input({T::SelectOnly, 0, item}); });
        connect(tree, &CTreeCtrlEx::rightPressed, this,
                [input](int item) { input({T::RightPress, 0, item}); });
        connect(tree, &CTreeCtrlEx::keyPressed, this, [input](int key, int target, bool shift) {
            input({T::Key, 0, target, false, shift, static_cast<TreeKey>(key)});
        });
        connect(tree, &CTreeCtrlEx::beginDrag, this,
                [input](int item, QPoint) { input({T::BeginDrag, 0, item}); });
        connect(tree, &CTreeCtrlEx::labelEditStarted, this,
                [input](int item) { input({T::LabelEditStarted, 0, item}); });
        connect(tree, &CTreeCtrlEx::labelEdited, this, [input](int item, const QString& text) {
            // A null label text is not passed to the core.
            if (!text.isNull()) input({T::LabelEdited, 0, item, false, false, TreeKey::Down, ToGbk(text)});
        });
        connect(tree, &CTreeCtrlEx::expandToggled, this, [input](int item, bool expanded) {
            input({expanded ? T::Expand : T::Collapse, 0, item});
        });
        connect(tree, &CTreeCtrlEx::itemDoubleClickedEx, this,
                [input](int item, bool*) { input({T::DoubleClick, 0, item}); });
    } else if (auto* picker = qobject_cast<QDateTimeEdit*>(w)) {
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [&controls, id, event](const QDateTime& t) {
            const std::string stamp = t.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
            controls.InputText(id, stamp);
            event(ControlEvent::Type::DateTimeChanged, -1, stamp);
        });
    } else if (auto* arrows = dynamic_cast<UpDownArrows*>(w)) {
        // dynamic_cast is needed because UpDownArrows has no Q_OBJECT, so qobject_cast cannot
        // identify it. The arrows keep no position of their own: each step reads the core's
        // position and clamps it to the core's range. At position 9 of range 0–9, for example, up
        // sends 9 again. The result reaches the core as the event's index.
        auto step = [this, id](int delta) {
            Run([this, id, delta] {
                const ControlState& s = m_dlg->Controls().Get(id);
                const int pos = std::clamp(s.pos + delta, s.rangeMin, s.rangeMax);
                m_dlg->OnControlEvent(ControlEvent{ControlEvent::Type::SpinChanged, id, pos});
            });
        };
        connect(arrows->m_up, &QToolButton::clicked, this, [step] { step(1); });
        connect(arrows->m_down, &QToolButton::clicked, this, [step] { step(-1); });
    }
}

void MainWindow::SyncControls() {
    if (m_widgets.empty()) return;
    const ControlSet& controls = m_dlg->Controls();
    // TakeDirty hands over the ids changed since the last sync, so each change is mirrored once.
    for (int id : m_dlg->Controls().TakeDirty()) {
        if (id == ctl::kPromptMsgWindow && m_prompt) {
            const ControlState& s = controls.Get(id);
            m_prompt->SetText(FromGbk(s.text));
            // The prompt is repositioned on every change to a quarter across and half way down the
            // main window. It is shown again whenever its state is visible.
            m_prompt->move(x() + width() / 4, y() + height() / 2);
            if (s.visible) m_prompt->ShowAgain();
            else m_prompt->hide();
            continue;
        }
        if (id == ctl::kBrowseMsgWindow && m_browse) {
            const ControlState& s = controls.Get(id);
            m_browse->ShowText(FromGbk(s.text), s.check != 0);
            // The detail window is placed beside the main window only when it first becomes
            // visible, so a window the user moved stays where it is on later text updates.
            if (s.visible && !m_browse->isVisible()) {
                m_browse->PlaceBeside(frameGeometry());
                m_browse->show();
            } else if (!s.visible) {
                m_browse->hide();
            }
            continue;
        }
        if (QWidget* w = Control(id)) MirrorControl(controls.Get(id), w);
    }
}

void MainWindow::MirrorControl(const ControlState& s, QWidget* w) {
    // Blocking the widget's signals keeps the mirror's own changes from reaching ConnectInputs as
    // user input.
    const QSignalBlocker block(w);
    w->setEnabled(s.enabled);
    // A room may move a control (the frame text box follows the picture's presence).
    const QRect rect(s.rect.left, s.rect.top, s.rect.width, s.rect.height);
    // An invalid rectangle in the state leaves the widget where it is.
    if (rect.isValid() && w->geometry() != rect) w->setGeometry(rect);
    const QString text = FromGbk(s.text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Text is replaced only when it differs, which keeps the caret and selection of an
        // unchanged edit.
        if (edit->text() != text) edit->setText(text);
        edit->setReadOnly(s.readOnly);
        // A zero limit leaves the edit's maximum length as it was.
        if (s.maxChars) edit->setMaxLength(static_cast<int>(s.maxChars));
        // The core keeps selections as GBK byte offsets; they are converted to character offsets
        // of the same text before being applied.
        const int start = QtOffset(s.text, s.selStart), end = QtOffset(s.text, s.selEnd);
        if (start != end) edit->setSelection(start, end - start);
        else if (edit->cursorPosition() != start) edit->setCursorPosition(start);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        const QString lines = FromGbkLines(s.text);
        if (plain->toPlainText() != lines) plain->setPlainText(lines);
        plain->setReadOnly(s.readOnly);
        QTextCursor cursor = plain->textCursor();
        const int start = QtOffset(s.text, s.selStart), end = QtOffset(s.text, s.selEnd);
        if (cursor.selectionStart() != start || cursor.selectionEnd() != end) {
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            plain->setTextCursor(cursor);
        }
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
        if (s.kind == ControlKind::Check || s.kind == ControlKind::Radio) {
            button->setCheckable(true);
            button->setChecked(s.check != 0);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (const std::string& item : s.items) items << FromGbk(item);
        QStringList current;
        for (int i = 0; i < combo->count(); ++i) current << combo->itemText(i);
        // The items are rebuilt only when they differ from those shown, so an unchanged list does
        // not lose the user's place.
        if (current != items) {
            combo->clear();
            combo->addItems(items);
        }
        // A current selection of -1 clears the combo's choice.
        combo->setCurrentIndex(s.curSel);
    } else if (auto* list = qobject_cast<ListCtrlView*>(w)) {
        // TakeListChange consumes the change recorded for this list, so the next sync starts from
        // no change.
        list->SyncFrom(s.list, m_dlg->Controls().TakeListChange(s.id));
    } else if (auto* tree = qobject_cast<CTreeCtrlEx*>(w)) {
        tree->SyncFrom(s.tree);
    } else if (auto* picker = qobject_cast<QDateTimeEdit*>(w)) {
        picker->setDisplayFormat(QString::fromStdString(s.format));
        // An invalid stamp leaves the picker's date and time unchanged.
        const QDateTime t = FromStamp(s.text);
        if (t.isValid()) picker->setDateTime(t);
    }
    // Visibility is applied last, after the widget's contents are up to date.
    w->setVisible(s.visible);
}

int MainWindow::FocusId() const {
    // Walks up from the focused widget to the first ancestor that is a control; for example, the
    // inner line edit of an editable combo maps to the combo. Returns 0 when focus is outside the
    // controls, and stops at the main window.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        for (const auto& [id, widget] : m_widgets)
            if (widget == w) return id;
        if (w == this) break;
    }
    return 0;
}

bool MainWindow::HandleKey(QObject* watched, int key) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys of this window, not of its dialogs.
    if (!widget || widget->window() != this || QApplication::activeModalWidget()) return false;
    Key k;
    // Only Enter, Escape and F1 go to the core; every other key takes its normal path.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) k = Key::Enter;
    else if (key == Qt::Key_Escape) k = Key::Escape;
    else if (key == Qt::Key_F1) k = Key::F1;
    else return false;
    const int focus = FocusId();
    const auto* tree = qobject_cast<CTreeCtrlEx*>(Control(focus));
    // The core is told when a tree label is being edited, so it can treat Enter and Escape as
    // ending the edit.
    const bool editing = tree && tree->IsEditingLabel();
    // If the handler does not run at once, the key stays consumed.
    KeyAction action = KeyAction::Consume;
    Run([&] { action = m_dlg->OnKey(k, focus, editing); });
    if (action == KeyAction::FocusNext) focusNextChild();
    // True consumes the key; only PassToControl lets the focused widget receive it as well.
    return action != KeyAction::PassToControl;
}

// Runs for every object in the application. Each case therefore checks that the event belongs to
// this window before calling the core, and every event continues to the base filter unless a case
// returns true.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            // The frameless window offers its system menu on Alt+Space itself.
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::AltModifier && widget &&
                widget->window() == this && !QApplication::activeModalWidget()) {
                Run([this] { m_dlg->OnSystemMenu(); });
                return true;
            }
            if (HandleKey(watched, key->key())) return true;
            break;
        }
        case QEvent::FocusOut:
        case QEvent::FocusIn:
            // Only widgets that are controls themselves report focus. A child inside a control,
            // such as a combo's line edit, matches no entry.
            for (const auto& [id, widget] : m_widgets) {
                if (widget != watched) continue;
                const int focusId = id;
                const auto type = event->type() == QEvent::FocusIn ? ControlEvent::Type::FocusGained
                                                                   : ControlEvent::Type::FocusLost;
                Run([this, focusId, type] { m_dlg->OnControlEvent(ControlEvent{type, focusId}); });
                break;
            }
            break;
        case QEvent::MouseButtonPress:
            if (watched == m_movie) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const QPoint p = mouse->position().toPoint();
                // Because the window has no frame, a left press in the core's drag area starts a
                // system move; the press is consumed only if the move began.
                if (mouse->button() == Qt::LeftButton && CTarvexDlg::IsDragArea(p.x(), p.y()) &&
                    windowHandle() && windowHandle()->startSystemMove())
                    return true;
            }
            break;
        case QEvent::Hide:
            // A prompt hidden while the core still holds it visible was closed by the user, so the
            // core is told. A hide made by SyncControls follows a state already invisible and
            // sends nothing.
            if (watched == m_prompt && m_dlg->Controls().Has(ctl::kPromptMsgWindow) &&
                m_dlg->Controls().Visible(ctl::kPromptMsgWindow)) {
                Run([this] {
                    m_dlg->OnControlEvent(ControlEvent{ControlEvent::Type::Closed, ctl::kPromptMsgWindow});
                });
            }
            break;
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_ended) {
        event->accept();
        return;
    }
    // Until End has run, closing is refused and left to the core's OnClose, which may call End;
    // End's own close() then sets m_ended first and goes through.
    event->ignore();
    Run([this] { m_dlg->OnClose(); });
}

void MainWindow::changeEvent(QEvent* event) {
    // Minimised, the program lives in the tray.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && m_tray) {
        m_minimized = true;
        // The hide is deferred to the next event-loop turn, after the state change has been
        // handled.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
    QWidget::changeEvent(event);
}

void MainWindow::Minimize() {
    m_minimized = true;
    // With no tray icon there would be nothing to bring a hidden window back, so the window is
    // minimised instead.
    if (m_tray) hide();
    else showMinimized();
}

void MainWindow::Restore() {
    m_minimized = false;
    // Clearing the minimised bit, fixing the size and recentring bring the window back the same
    // way from both the tray and the taskbar.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    resize(kWidth, kHeight);
    CentreOnScreen();
    show();
    raise();
    activateWindow();
}

void MainWindow::End() {
    m_ended = true;
    // Timers are stopped first, so no tick reaches the core after End.
    for (auto& [id, timer] : m_timers) timer->stop();
    if (m_tray) m_tray->hide();
    if (m_prompt) m_prompt->hide();
    close();
    qApp->quit();
}

void MainWindow::SetTimer(int id, int milliseconds) {
    // One QTimer per id is created on first use and reused. Calling again restarts it with the new
    // interval.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] {
            // A tick during a handler is kept in the pending ticks and played by RunPending after
            // the handler, instead of being lost.
            if (m_depth > 0) m_pendingTicks.insert(id);
            else Run([this, id] { m_dlg->OnTimer(id); });
        });
    }
    timer->start(milliseconds);
}

void MainWindow::StopTimer(int id) {
    if (auto it = m_timers.find(id); it != m_timers.end()) it->second->stop();
}

void MainWindow::Post(int message, std::int64_t wParam, std::int64_t lParam) {
    // The queued connection delivers the message on a later event-loop turn, never inside the
    // caller's handler.
    QMetaObject::invokeMethod(this, [this, message, wParam, lParam] {
        Run([this, message, wParam, lParam] { m_dlg->OnMessage(message, wParam, lParam); });
    }, Qt::QueuedConnection);
}

}  // namespace mervane
