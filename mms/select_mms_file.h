#pragma once

#include <optional>
#include <string>

#include "mms/mms_document_folder.h"

namespace mervane {

class Ui;

// SelectMMSFile: the document chooser over a save folder, in open or save mode. Fills the
// chooser's list and decides its buttons; the window shows it through Ui::SelectFileDialog.
class SelectMMSFile {
public:
    enum class Mode { Open, Save };

    SelectMMSFile(Ui& ui, MMSDocumentFolder folder, Mode mode)
        : m_ui(ui), m_folder(std::move(folder)), m_mode(mode) {}

    // The chosen document's name, or nullopt when cancelled.
    std::optional<std::string> Run(const std::string& initialName);

    // OK with the edit's name: a name over 32 bytes or one that cannot be a folder name is
    // refused with a message; an empty name does nothing; saving over a stored document needs
    // the answer Yes. True when the chooser may close.
    bool Accept(const std::string& name);
    // "删除": the document's folder goes to the trash. True when it is gone.
    bool DeleteOne(const std::string& name);
    // "删除所有": after the answer Yes every document goes to the trash. True when the list
    // is to be emptied.
    bool DeleteAll();

private:
    Ui& m_ui;
    MMSDocumentFolder m_folder;
    Mode m_mode;
};

}  // namespace mervane
