/*
 * Runs the document chooser. Run fills a SelectFileForm with the mode, the folder's list and the
 * initial name. It wires the form's buttons to Accept, DeleteOne and DeleteAll, which the dialog
 * calls while it is open. A name is returned only when the dialog ends with OK and a non-empty
 * name.
 */
#include "mms/select_mms_file.h"

#include "common/file_names.h"
#include "common/ui.h"
#include "mms/mms_document.h"

namespace mervane {

std::optional<std::string> SelectMMSFile::Run(const std::string& initialName) {
    SelectFileForm form;
    form.saveMode = m_mode == Mode::Save;
    form.names = m_folder.List();
    form.name = initialName;
    form.accept = [this](const std::string& name) { return Accept(name); };
    form.deleteOne = [this](const std::string& name) { return DeleteOne(name); };
    form.deleteAll = [this] { return DeleteAll(); };
    if (!m_ui.SelectFileDialog(form) || form.name.empty()) return std::nullopt;
    return form.name;
}

bool SelectMMSFile::Accept(const std::string& name) {
    // The length is checked before emptiness and safety, so an over-long name gets its own
    // message.
    if (name.size() > MMSDocument::kMaxNameBytes) {
        m_ui.MessageBox("文件名不能超过32个字符", MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    if (name.empty()) return false;
    // The name becomes a folder and a file: it may not leave the save folder.
    if (!files::IsSafeName(name)) {
        m_ui.MessageBox("文件名无效！", MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    // Only Save mode asks about replacing a stored document; the answer Yes lets the chooser
    // close.
    if (m_mode == Mode::Save && m_folder.Exists(name)) {
        return m_ui.MessageBox(name + " 已经存在，要替换它吗？", MsgButtons::YesNo,
                               MsgIcon::Question) == kIdYes;
    }
    return true;
}

bool SelectMMSFile::DeleteOne(const std::string& name) {
    // In Save mode deleting always fails.
    return m_mode == Mode::Open && m_folder.Delete(name);
}

bool SelectMMSFile::DeleteAll() {
    // With an empty folder nothing happens, not even the question.
    if (m_mode != Mode::Open || m_folder.List().empty()) return false;
    if (m_ui.MessageBox("确定要删除全部文件吗?", MsgButtons::YesNo, MsgIcon::Question) != kIdYes)
        return false;
    return m_folder.DeleteAll();
}

}  // namespace mervane
