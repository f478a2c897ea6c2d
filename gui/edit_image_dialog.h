#pragma once

#include <QDialog>
#include <filesystem>

#include "common/ui.h"
#include "mms/edit_image.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mervane {

// The picture editor's window over the CEditImage model: the 640 x 480 picture area with the
// selection, its handles and the stretched picture, the size label, the percentage edits, the
// two modes, "更换图片", OK and Cancel. The window keeps no state of its own.
class EditImageDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPictureArea = 1079;
    static constexpr int kSelectRadio = 1080;
    static constexpr int kScaleRadio = 1081;
    static constexpr int kSizeLabel = 1082;
    static constexpr int kWidthPercentEdit = 1090;
    static constexpr int kHeightPercentEdit = 1092;
    static constexpr int kSelectAll = 2101;
    static constexpr int kCancelSelection = 2102;

    EditImageDialog(const EditImageForm& form, QWidget* parent = nullptr);

    // Shows the editor modally; true when the output was written (form.output then names it).
    // False, without a window, when the picture cannot be read.
    static bool Run(QWidget* parent, EditImageForm& form);

    bool Loaded() const { return !m_editor.Picture().isNull(); }
    CEditImage& Editor() { return m_editor; }
    QWidget* PictureArea() const { return m_area; }
    QLabel* SizeLabel() const { return m_label; }
    QLineEdit* WidthPercentEdit() const { return m_widthPercent; }
    QLineEdit* HeightPercentEdit() const { return m_heightPercent; }
    QRadioButton* SelectRadio() const { return m_select; }
    QRadioButton* ScaleRadio() const { return m_scale; }
    QPushButton* OkButton() const { return m_ok; }

    // The right-click menu's two commands.
    void Command(int id);
    // "更换图片" with the chosen file (GBK path): refused with "无法编辑该文件类型" unless it
    // is a kind the editor takes.
    void ChangePicture(const std::string& gbkPath);

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintArea();
    void ContextMenu(const QPoint& at);
    void ChoosePicture();
    void ShowMode();
    // Mirrors the model into the controls (the percentage edits only when asked, so typing
    // is not overwritten).
    void Refresh(bool percents);

    CEditImage m_editor;
    std::filesystem::path m_source;
    QWidget* m_area = nullptr;
    QLabel* m_label = nullptr;
    QLineEdit* m_widthPercent = nullptr;
    QLineEdit* m_heightPercent = nullptr;
    QButtonGroup* m_modes = nullptr;
    QRadioButton* m_select = nullptr;
    QRadioButton* m_scale = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace mervane
