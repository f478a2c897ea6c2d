/*
 * Builds the frameless name-card strip in one grid: nine line edits described by the kEdits table,
 * a sex combo box, a birthday picker and two subscription check boxes. The controls are prefilled
 * from a NameCardForm in GBK and written back by FillForm on confirm. Each edit is kept with its
 * id, and the table supplies its caption, its grid cell and its GBK byte limit. That limit is used
 * both while typing and when filling the form. Run clamps the strip inside the parent window
 * before showing it.
 */
#include "gui/edit_name_card_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "common/gbk.h"
#include "gui/text.h"

namespace mervane {

namespace {

constexpr int kStripWidth = 800;
constexpr int kStripHeight = 180;

// Each edit with its caption, its place in the strip and its limit in GBK bytes.
struct EditSpec {
    int id;
    const char* caption;
    int row, column;
    std::size_t maxBytes;
    // Member pointer to the form string that the edit is filled from and writes back to.
    std::string NameCardForm::*field;
};
// Rows and columns are grid cells. Each caption sits at its column and its edit in the next one,
// so columns 0, 2 and 4 hold captions. Cells (1, 2) and (3, 2) are left free here for the sex and
// birthday controls.
const EditSpec kEdits[] = {
    {CEditNameCard::kNameEdit, "姓名:", 0, 0, 15, &NameCardForm::name},
    {CEditNameCard::kMobileEdit, "手机:", 0, 2, 16, &NameCardForm::mobile},
    {CEditNameCard::kSalutationEdit, "称呼:", 0, 4, 12, &NameCardForm::salutation},
    {CEditNameCard::kOfficePhoneEdit, "办公电话:", 1, 4, 16, &NameCardForm::officePhone},
    {CEditNameCard::kFaxEdit, "传真:", 2, 4, 16, &NameCardForm::fax},
    {CEditNameCard::kPostcodeEdit, "邮编:", 2, 2, 6, &NameCardForm::postcode},
    {CEditNameCard::kCompanyEdit, "单位名称:", 1, 0, 64, &NameCardForm::company},
    {CEditNameCard::kAddressEdit, "办公地址:", 2, 0, 128, &NameCardForm::officeAddress},
    {CEditNameCard::kEmailEdit, "邮件地址:", 3, 0, 64, &NameCardForm::email},
};

// Every id in m_edits comes from kEdits, so the loop always finds its spec; the first entry is
// only a fallback.
const EditSpec& SpecOf(int id) {
    for (const EditSpec& spec : kEdits)
        if (spec.id == id) return spec;
    return kEdits[0];
}

}  // namespace

CEditNameCard::CEditNameCard(const NameCardForm& form, const QString& background, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_background(background) {
    setWindowTitle(QString::fromUtf8("编辑名片"));
    setFixedSize(kStripWidth, kStripHeight);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    for (const EditSpec& spec : kEdits) {
        auto* edit = new QLineEdit(FromGbk(form.*spec.field), this);
        // The object name is "ctl" followed by the spec's id.
        edit->setObjectName(QStringLiteral("ctl%1").arg(spec.id));
        const std::size_t limit = spec.maxBytes;
        // The limit is in GBK bytes, so a Chinese character counts two.
        connect(edit, &QLineEdit::textEdited, edit, [edit, limit] {
            const std::string gbk = ToGbk(edit->text());
            // Example: the name limit is 15 bytes. Eight Chinese characters make 16 GBK bytes, so
            // the text is cut to 15 bytes with gbk::Cut and put back.
            if (gbk.size() > limit) edit->setText(FromGbk(gbk::Cut(gbk, limit)));
        });
        grid->addWidget(new QLabel(QString::fromUtf8(spec.caption), this), spec.row, spec.column);
        grid->addWidget(edit, spec.row, spec.column + 1);
        m_edits.emplace_back(spec.id, edit);
    }

    m_sex = new QComboBox(this);
    m_sex->addItems({QString::fromUtf8("男"), QString::fromUtf8("女"), QString::fromUtf8("未知")});
    // A sex outside 0 to 2 shows the third item; for example, 5 or -1 selects index 2.
    m_sex->setCurrentIndex(form.sex >= 0 && form.sex <= 2 ? form.sex : 2);
    grid->addWidget(new QLabel(QString::fromUtf8("性别:"), this), 1, 2);
    grid->addWidget(m_sex, 1, 3);

    m_birthday = new QDateEdit(this);
    m_birthday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_birthday->setCalendarPopup(true);
    const QDate set =
        QDate::fromString(QString::fromStdString(form.birthday), QStringLiteral("yyyy-MM-dd"));
    // An empty or malformed birthday string shows today's date.
    m_birthday->setDate(set.isValid() ? set : QDate::currentDate());
    // Only a picker the user touched gives the card a birthday.
    m_birthdayChanged = form.birthdayChanged;
    // The connection is made after setDate, so setting the initial date does not count as a
    // change.
    connect(m_birthday, &QDateEdit::dateChanged, this, [this] { m_birthdayChanged = true; });
    grid->addWidget(new QLabel(QString::fromUtf8("生日:"), this), 3, 2);
    grid->addWidget(m_birthday, 3, 3);

    m_sms = new QCheckBox(QString::fromUtf8("短信订阅"), this);
    m_sms->setChecked(form.smsSubscription);
    m_mms = new QCheckBox(QString::fromUtf8("彩信订阅"), this);
    m_mms->setChecked(form.mmsSubscription);
    grid->addWidget(m_sms, 3, 4);
    grid->addWidget(m_mms, 3, 5);

    m_ok = new QPushButton(QString::fromUtf8("确认"), this);
    m_cancel = new QPushButton(QString::fromUtf8("取消"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The two buttons side by side at the right, the same size whatever the columns' widths.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {m_ok, m_cancel}) {
        button->setFixedWidth(96);
        buttons->addWidget(button);
    }
    // The button row spans row 4 across all six columns.
    grid->addLayout(buttons, 4, 0, 1, 6);
    Edit(kNameEdit)->setFocus();
}

QLineEdit* CEditNameCard::Edit(int id) const {
    for (const auto& [editId, edit] : m_edits)
        if (editId == id) return edit;
    // Null for an id not in kEdits.
    return nullptr;
}

void CEditNameCard::FillForm(NameCardForm& form) const {
    for (const auto& [id, edit] : m_edits) {
        const EditSpec& spec = SpecOf(id);
        // The same byte limit used while typing is handed to ToGbk here.
        form.*spec.field = ToGbk(edit->text(), spec.maxBytes);
    }
    form.sex = m_sex->currentIndex();
    form.birthdayChanged = m_birthdayChanged;
    // The date is written whatever birthdayChanged says; the flag tells whether it counts.
    form.birthday = m_birthday->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    form.smsSubscription = m_sms->isChecked();
    form.mmsSubscription = m_mms->isChecked();
}

bool CEditNameCard::Run(QWidget* parent, const QString& background, const QPoint& topLeft,
                        NameCardForm& form) {
    CEditNameCard dialog(form, background, parent);
    // Without a parent the geometry is an invalid QRect, and the strip goes to topLeft as given.
    const QRect window = parent ? parent->window()->geometry() : QRect();
    dialog.move(window.isValid() ? PlaceInside(window, dialog.size(), topLeft) : topLeft);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.FillForm(form);
    return true;
}

QPoint CEditNameCard::PlaceInside(const QRect& window, const QSize& size, const QPoint& wanted) {
    // The strip is as wide as the window, so from the list's left edge it would run past the
    // window's right edge; under a low row it would run past the bottom.
    const int lastX = std::max(window.left(), window.right() + 1 - size.width());
    // Example: a window from left 100 to right 899 with an 800-pixel strip gives lastX = max(100,
    // 100) = 100, so a wanted x of 150 becomes 100. A 600-high window from top 50 gives lastY =
    // 470 for the 180-high strip. std::max keeps each last value at least the window's left or
    // top, as std::clamp needs when the strip is larger than the window.
    const int lastY = std::max(window.top(), window.bottom() + 1 - size.height());
    return {std::clamp(wanted.x(), window.left(), lastX),
            std::clamp(wanted.y(), window.top(), lastY)};
}

void CEditNameCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_background.isNull()) {
        painter.fillRect(rect(), QColor(0xF4, 0xF6, 0xF8));
        painter.setPen(QColor(0x1f, 0x6f, 0xb5));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        // The picture is drawn unscaled from the corner; without one, the strip is a light panel
        // with a blue border.
        painter.drawPixmap(0, 0, m_background);
    }
}

}  // namespace mervane
