/*
 * Drives the CEditImage model from a fixed-size dialog. The picture area is a plain child widget
 * whose paint and mouse events are caught by the dialog's event filter; mouse events go to the
 * model as Press, MoveTo and Release. After each change, Refresh copies the model's mode, label,
 * percentages and OK state back into the controls, while the percentage edits and radio buttons
 * feed the model the other way. accept commits the model's output before closing, and Run reports
 * the output path back into the form as a GBK name.
 */
#include "gui/edit_image_dialog.h"

#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "common/file_names.h"
#include "gui/text.h"

namespace mervane {

namespace {

const QString kTitle = QStringLiteral("Zorvant-Mervane");

// The QRect is built from the same top-left corner and the AreaRect's width and height.
QRect ToQt(const AreaRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Arrow, the one case without a return inside the switch, ends at the ArrowCursor after it.
Qt::CursorShape Shape(CEditImage::Cursor cursor) {
    switch (cursor) {
        case CEditImage::Cursor::Cross:
            return Qt::CrossCursor;
        case CEditImage::Cursor::SizeDiagonal:
            return Qt::SizeFDiagCursor;
        case CEditImage::Cursor::SizeAntiDiagonal:
            return Qt::SizeBDiagCursor;
        case CEditImage::Cursor::SizeVertical:
            return Qt::SizeVerCursor;
        case CEditImage::Cursor::SizeHorizontal:
            return Qt::SizeHorCursor;
        case CEditImage::Cursor::Arrow:
            break;
    }
    return Qt::ArrowCursor;
}

QLabel* Caption(const char* utf8, QWidget* parent, int x, int y) {
    auto* label = new QLabel(QString::fromUtf8(utf8), parent);
    label->move(x, y);
    return label;
}

}  // namespace

EditImageDialog::EditImageDialog(const EditImageForm& form, QWidget* parent)
    : QDialog(parent), m_editor(files::FsPath(form.output)), m_source(files::FsPath(form.source)) {
    setWindowTitle(QString::fromUtf8("选择图片"));
    setFixedSize(664, 560);
    // The callers place the editor against the main window's corner (40 to its right, at its top).
    move(parent ? parent->window()->pos() + QPoint(form.left, form.top) : QPoint(form.left, form.top));

    m_area = new QWidget(this);
    m_area->setGeometry(8, 8, CEditImage::kAreaWidth, CEditImage::kAreaHeight);
    // Mouse tracking makes moves arrive with no button held, so the cursor shape can follow the
    // handles under the pointer.
    m_area->setMouseTracking(true);
    // PaintArea fills the whole area itself, so Qt need not erase it first.
    m_area->setAttribute(Qt::WA_OpaquePaintEvent);
    // The filter routes the area's events to eventFilter below.
    m_area->installEventFilter(this);

    m_label = new QLabel(this);
    m_label->setGeometry(8, 498, 200, 22);
    Caption("宽:", this, 214, 501);
    m_widthPercent = new QLineEdit(this);
    m_widthPercent->setGeometry(236, 498, 44, 22);
    Caption("%", this, 284, 501);
    Caption("高:", this, 304, 501);
    m_heightPercent = new QLineEdit(this);
    m_heightPercent->setGeometry(326, 498, 44, 22);
    Caption("%", this, 374, 501);
    for (QLineEdit* edit : {m_widthPercent, m_heightPercent})
        edit->setValidator(new QIntValidator(0, 9999, edit));
    // textEdited fires only for user typing, not for the setText in Refresh, so refreshing never
    // feeds back into the model; Refresh(false) leaves the edit being typed in alone.
    connect(m_widthPercent, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_editor.SetWidthPercent(text.toInt());
        Refresh(false);
    });
    connect(m_heightPercent, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_editor.SetHeightPercent(text.toInt());
        Refresh(false);
    });

    m_select = new QRadioButton(QString::fromUtf8("选择区域"), this);
    m_select->setGeometry(400, 498, 90, 22);
    m_scale = new QRadioButton(QString::fromUtf8("缩放图像"), this);
    m_scale->setGeometry(400, 526, 90, 22);
    m_modes = new QButtonGroup(this);
    m_modes->addButton(m_select, kSelectRadio);
    m_modes->addButton(m_scale, kScaleRadio);
    connect(m_select, &QRadioButton::clicked, this, [this] {
        m_editor.SetMode(CEditImage::Mode::Select);
        Refresh(true);
    });
    connect(m_scale, &QRadioButton::clicked, this, [this] {
        m_editor.SetMode(CEditImage::Mode::Scale);
        Refresh(true);
    });

    m_change = new QPushButton(QString::fromUtf8("更换图片"), this);
    m_change->setGeometry(8, 528, 90, 24);
    connect(m_change, &QPushButton::clicked, this, &EditImageDialog::ChoosePicture);
    m_ok = new QPushButton(QString::fromUtf8("确定"), this);
    m_ok->setGeometry(490, 528, 80, 24);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &EditImageDialog::accept);
    m_cancel = new QPushButton(QString::fromUtf8("取消"), this);
    m_cancel->setGeometry(576, 528, 80, 24);
    connect(m_cancel, &QPushButton::clicked, this, &EditImageDialog::reject);

    // Loading comes last because Refresh reads every control. If the picture does not load, Loaded
    // stays false and Run returns without showing the window.
    m_editor.Load(m_source);
    Refresh(true);
}

void EditImageDialog::ShowMode() {
    // No radio button is checked until a mode is chosen: the group lets go of its rule for that.
    m_modes->setExclusive(false);
    m_select->setChecked(m_editor.GetMode() == CEditImage::Mode::Select);
    m_scale->setChecked(m_editor.GetMode() == CEditImage::Mode::Scale);
    m_modes->setExclusive(true);
}

void EditImageDialog::Refresh(bool percents) {
    ShowMode();
    m_label->setText(FromGbk(m_editor.Label()));
    if (percents) {
        m_widthPercent->setText(QString::number(m_editor.WidthPercent()));
        m_heightPercent->setText(QString::number(m_editor.HeightPercent()));
    }
    // The edits are enabled or disabled on every refresh, whether or not their text was rewritten.
    m_widthPercent->setEnabled(m_editor.PercentEditable());
    m_heightPercent->setEnabled(m_editor.PercentEditable());
    m_ok->setEnabled(m_editor.OkEnabled());
    m_area->update();
}

bool EditImageDialog::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other watched object go to QDialog as usual.
    if (watched != m_area) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Paint:
            PaintArea();
            // Returning true stops the area's own paint handling, so only PaintArea draws it.
            return true;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Presses of other buttons return false and reach the area unhandled.
            if (mouse->button() != Qt::LeftButton) return false;
            const QPoint p = mouse->position().toPoint();
            m_editor.Press(p.x(), p.y());
            Refresh(false);
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            m_editor.MoveTo(p.x(), p.y());
            m_area->setCursor(Shape(m_editor.CursorAt(p.x(), p.y())));
            // While dragging, the percentages follow the model on each move; otherwise the edits
            // are left as typed.
            Refresh(m_editor.Dragging());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const QPoint p = mouse->position().toPoint();
            m_editor.Release(p.x(), p.y());
            Refresh(true);
            return true;
        }
        case QEvent::ContextMenu:
            ContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            return false;
    }
}

void EditImageDialog::PaintArea() {
    QPainter painter(m_area);
    painter.fillRect(m_area->rect(), palette().window());
    // Without a picture, the area stays filled with the window colour.
    if (!Loaded()) return;
    // The picture is drawn unscaled at the top-left of the model's picture rect.
    painter.drawImage(ToQt(m_editor.PictureRect()).topLeft(), m_editor.Picture());
    const auto& selection = m_editor.Selection();
    if (!selection) return;
    const QRect sel = ToQt(selection->Ordered());
    // When the model asks for it, the stretched picture is drawn into the selection before the
    // selection is inverted.
    if (m_editor.ShowsStretch()) painter.drawImage(sel.topLeft(), m_editor.Stretched());
    // The selection is shown inverted under a dotted outline.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // With RasterOp_NotDestination the source colour does not matter: every pixel under the
    // selection is inverted. The mode is reset to SourceOver before the outline is drawn.
    painter.fillRect(sel, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the outline inside the selection rect.
    painter.drawRect(sel.adjusted(0, 0, -1, -1));
    if (m_editor.GetMode() == CEditImage::Mode::Scale) {
        // Handles are drawn only in scale mode.
        for (const AreaRect& handle : m_editor.Handles()) painter.fillRect(ToQt(handle), Qt::black);
    }
}

void EditImageDialog::Command(int id) {
    // Any other id only refreshes.
    if (id == kSelectAll) m_editor.SelectAll();
    if (id == kCancelSelection) m_editor.CancelSelection();
    Refresh(true);
}

void EditImageDialog::ContextMenu(const QPoint& at) {
    QMenu menu(this);
    const bool selected = m_editor.Selection().has_value();
    QAction* all = menu.addAction(QString::fromUtf8("选择全部"));
    // "选择全部" needs a loaded picture and no selection; "取消选择" needs a selection.
    all->setEnabled(!selected && Loaded());
    QAction* none = menu.addAction(QString::fromUtf8("取消选择"));
    none->setEnabled(selected);
    // exec returns null when the menu is dismissed, which matches neither action.
    const QAction* chosen = menu.exec(at);
    if (chosen == all) Command(kSelectAll);
    if (chosen == none) Command(kCancelSelection);
}

void EditImageDialog::ChoosePicture() {
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), QString(),
        QString::fromUtf8(
            "图像文件(*.jpg,*.gif,*.png,*.bmp,*.tif) (*.jpg *.gif *.png *.bmp *.tif);;"
            "jpg文件(*.jpg) (*.jpg);;gif文件(*.gif) (*.gif);;png文件(*.png) (*.png);;"
            "bmp文件(*.bmp) (*.bmp);;tif文件(*.tif) (*.tif);;所有文件(*.*) (*)"));
    // A cancelled file dialog returns an empty name and changes nothing; a chosen name is
    // converted to GBK for ChangePicture.
    if (!file.isEmpty()) ChangePicture(ToGbk(file));
}

void EditImageDialog::ChangePicture(const std::string& gbkPath) {
    const std::filesystem::path path = files::FsPath(gbkPath);
    // m_source moves to the new file only after a successful load, so a refused file leaves it
    // naming the last good picture.
    if (!CEditImage::IsEditableFile(gbkPath) || !m_editor.Load(path)) {
        if (!Loaded()) m_editor.Load(m_source);  // a picture that did not load: back to the last
        QMessageBox::warning(this, kTitle, QString::fromUtf8("无法编辑该文件类型"));
    } else {
        m_source = path;
    }
    Refresh(true);
}

void EditImageDialog::accept() {
    // While the model keeps OK disabled, Enter or a direct accept call leaves the window open.
    if (!m_editor.OkEnabled()) return;
    if (!m_editor.Commit()) {
        // One attempt per press: a disk that cannot take the file does not hold the window.
        QMessageBox::warning(this, kTitle, QString::fromUtf8("图片保存失败"));
        return;
    }
    QDialog::accept();
}

bool EditImageDialog::Run(QWidget* parent, EditImageForm& form) {
    EditImageDialog dialog(form, parent);
    // An unreadable picture returns false before exec, so the window is never shown.
    if (!dialog.Loaded()) return false;
    if (dialog.exec() != QDialog::Accepted) return false;
    // The path comes from the editor after Commit succeeded in accept, turned back into a GBK
    // name.
    form.output = files::GbkName(dialog.Editor().OutputPath());
    return true;
}

}  // namespace mervane
