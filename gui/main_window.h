#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <set>

#include "shell/tarvex_dlg.h"

class QSystemTrayIcon;

namespace mervane {

class CShockwaveFlash;
class CPromptMsg;
class CBrowseMsg;
class QtUi;

// The Qt face of CTarvexDlg: an 800 x 600 frameless window covered by the navigation movie,
// with one native widget per control of the core at its fixed place. It mirrors the core's
// control state and hands every input to the core's handlers, one at a time.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(const QString& executablePath, std::uint16_t movieChecksum);
    ~MainWindow() override;

    CTarvexDlg& Dlg() { return *m_dlg; }
    QtUi& Ui() { return *m_ui; }
    QWidget* Control(int id) const;
    CShockwaveFlash* Movie() const { return m_movie; }

    // Runs the core's start-up once the window is on screen.
    void Start();
    // Mirrors every control the core changed since the last call.
    void SyncControls();

    // Runs a core handler: never inside another (inputs and timer ticks that arrive while a
    // handler waits in a modal dialog are held and run afterwards), and mirrors the controls
    // when it returns.
    void Run(const std::function<void()>& handler);

    // Window services for QtUi.
    void Minimize();
    void Restore();
    bool IsMinimized() const { return m_minimized; }
    void End();
    void SetTimer(int id, int milliseconds);
    void StopTimer(int id);
    void Post(int message, std::int64_t wParam, std::int64_t lParam);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    QWidget* MakeWidget(const ControlState& state);
    void ConnectInputs(int id, QWidget* widget);
    void MirrorControl(const ControlState& state, QWidget* widget);
    void CentreOnScreen();
    bool HandleKey(QObject* watched, int key);
    int FocusId() const;
    void RunPending();

    std::unique_ptr<QtUi> m_ui;
    std::unique_ptr<CTarvexDlg> m_dlg;
    std::unique_ptr<class MovieBridge> m_movieBridge;
    CShockwaveFlash* m_movie = nullptr;
    CPromptMsg* m_prompt = nullptr;
    CBrowseMsg* m_browse = nullptr;  // records: the message detail window
    QSystemTrayIcon* m_tray = nullptr;
    std::map<int, QWidget*> m_widgets;
    std::map<int, class QTimer*> m_timers;
    std::set<int> m_pendingTicks;
    std::vector<std::function<void()>> m_pending;
    int m_depth = 0;
    bool m_minimized = false;
    bool m_ended = false;
};

}  // namespace mervane
