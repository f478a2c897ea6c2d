#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "addressbook/phrase_insert_target.h"
#include "shell/room.h"

namespace mervane {

class CTarvexDlg;
struct SendGuards;

// The SMS page's composition: the type combo and the controls of each type, the regular
// editor with its counting and limit, the personalised template, its settings and the compile
// into the compiled text (text mode) or the compiled list (list mode) with the list's menu,
// immediate or scheduled sending and the flash flag. Sending is the send room's. A phrase from
// the library goes into the editor of the current type.
class SmsComposePage : public Room, public PhraseInsertTarget {
public:
    SmsComposePage(CTarvexDlg& dlg, SendGuards& guards) : m_dlg(dlg), m_guards(guards) {}

    // What the send side reads.
    int PhoneColumn() const { return m_phoneColumn; }
    int PersonalFrame() const { return m_personalFrame; }
    // "定时" chosen and still enabled: a disabled choice never schedules.
    bool Scheduled() const;
    bool Flash() const { return m_flash; }
    const std::string& PersonalFile() const { return m_personalFile; }

    // The send room's SendSelectedRows, run by command 2113 of the compiled list's menu.
    void SetSendSelectedRows(std::function<void()> send) { m_sendSelectedRows = std::move(send); }
    // A channel that cannot schedule disables "定时"; a page left on "定时" then goes back to
    // "立即", so that no send is recorded as scheduled while it goes out at once.
    void EnableScheduled(bool enabled);

    void InsertPhrase(const std::string& phrase) override;

    void OnStartLibraries() override;
    void OnPageEntered(int page) override;
    void OnCommand(std::string_view command, std::string_view argument) override;
    void OnMenuCommand(int id) override;
    void OnControlEvent(const ControlEvent& event) override;

private:
    void ShowTypeControls();
    void ChooseType(int index);
    void CountRegularText();
    void CountCompiledText();
    void ShowCount(std::string_view text);
    void TemplateChanged();
    void TakeNumber(int id);
    void SendNow(bool now);
    void ChooseFile();
    void CompilePersonalSMS();
    void ClearPersonalGuard();
    void CompiledListMenu(int row);
    void FindRow(int column, const char* prompt, bool whole);
    void DeleteSelectedRows();
    void SelectOnly(int row);

    CTarvexDlg& m_dlg;
    SendGuards& m_guards;
    int m_phoneColumn = 0;
    int m_startRow = 1;
    int m_endRow = 1;
    int m_personalFrame = 1;
    std::string m_personalFile;  // GBK path; empty until one is chosen
    std::string m_regularText;   // the regular text as last accepted
    bool m_scheduled = false;
    bool m_flash = false;
    std::function<void()> m_sendSelectedRows;
};

}  // namespace mervane
