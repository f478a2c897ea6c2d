#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mms/mms_document.h"
#include "mms/mms_document_store.h"

namespace mervane {

class CTarvexDlg;

// The document commands of the MMS page: New, Open, Save, Save As and the close question, on
// the main window's one document. The MMS page routes "IDF_NEWFILE", "IDF_OPENFILE",
// "IDF_SAVEFILE" and "IDF_SAVEAS" here and asks QueryClose from its Room::OnQueryClose. The
// page's own view (editor, play-time edit, frame view) is refreshed through the callback the
// page sets.
class MMSDocumentCommands {
public:
    enum SaveMode { kSave = 0, kSaveAs = 1, kSaveCopy = 2 };

    MMSDocumentCommands(CTarvexDlg& dlg, MMSDocument& document);

    // Called after New and Open have replaced the document, to show it on the page.
    void SetViewRefresh(std::function<void()> refresh) { m_refreshView = std::move(refresh); }

    // NewMMSDocument: the configured default subject and play time, every slot empty, the
    // movie's document variables reset, status "选择". Also run at start-up.
    void NewMMSDocument();

    void OnNewFile();   // "IDF_NEWFILE"
    void OnOpenFile();  // "IDF_OPENFILE"
    void OnSaveFile();  // "IDF_SAVEFILE"
    void OnSaveAs();    // "IDF_SAVEAS"

    // The close routine's question: true lets the window close. Yes saves (a failed or
    // cancelled save keeps the window), No discards, Cancel keeps the window.
    bool QueryClose();

    // Saves in the mode given; the naming dialog runs for Save As and untitled documents.
    // False on cancel or failure: the document and its modified flag are then as they were.
    bool SaveMMSDocument(SaveMode mode);


private:
    bool AskToSave();  // the "changed" question: false stops the command
    // OpenMMSDocument: 1 loaded, 0 cancelled, -1 the file could not be read.
    int OpenMMSDocument();
    void ShowOpenedDocument();
    std::uint16_t DefaultPlayTime() const;
    MMSDocumentStore Store() const;

    CTarvexDlg& m_dlg;
    MMSDocument& m_document;
    std::function<void()> m_refreshView;
};

}  // namespace mervane
