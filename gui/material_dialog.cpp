/*
 * Shows one material for editing in a modal dialog: its picture on the left, the text box with the
 * title line under it on the right, and an info line with save and cancel buttons along the
 * bottom. Run builds the dialog on the stack, fixes its size and place, and runs it. Only when the
 * dialog is accepted does FillForm write the edited title and text back into the caller's form as
 * GBK. The copy m_form is only read, for the numbers ShowInfo shows.
 */
#include "gui/material_dialog.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/text.h"

namespace mervane {

namespace {
constexpr int kPictureWidth = 376;
constexpr int kPictureHeight = 404;
// Byte limit handed to ToGbk for the text in FillForm; the title is converted without one.
constexpr std::size_t kTextBytes = 20480;
// The dialog's size and its place against the main window's corner.
constexpr int kDialogWidth = 788;
constexpr int kDialogHeight = 480;
// Both offsets count from the top-left of the parent's top-level window, not of the parent widget
// itself.
constexpr int kLeftOfWindow = 40;
constexpr int kBelowWindowTop = 60;
}  // namespace

CEditMMSStorage::CEditMMSStorage(const MaterialForm& form, QWidget* parent)
    : QDialog(parent), m_form(form) {
    setWindowTitle(QString::fromUtf8("彩信仓库"));
    const QString picture = FromGbk(form.picture);

    m_picture = new QLabel(this);
    m_picture->setFixedSize(kPictureWidth, kPictureHeight);
    m_picture->setAlignment(Qt::AlignCenter);
    // A GIF plays its frames; other pictures are shown still, scaled down to fit.
    if (QImageReader(picture).supportsAnimation()) {
        m_movie = new QMovie(picture, QByteArray(), this);
        // Pictures are only ever shrunk: a 752x404 GIF plays at 376x202, keeping its aspect ratio,
        // while a smaller one keeps its size and sits centred in the label.
        const QSize size = m_movie->frameRect().size();
        if (size.width() > kPictureWidth || size.height() > kPictureHeight)
            m_movie->setScaledSize(size.scaled(kPictureWidth, kPictureHeight, Qt::KeepAspectRatio));
        m_picture->setMovie(m_movie);
        m_movie->start();
    } else {
        QPixmap pixmap(picture);
        if (pixmap.width() > kPictureWidth || pixmap.height() > kPictureHeight)
            pixmap = pixmap.scaled(kPictureWidth, kPictureHeight, Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation);
        m_picture->setPixmap(pixmap);
    }

    m_text = new QPlainTextEdit(FromGbk(form.text), this);
    m_text->setMinimumSize(380, 300);
    m_title = new QLineEdit(FromGbk(form.title), this);
    m_info = new QLabel(this);
    m_ok = new QPushButton(QString::fromUtf8("保存"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QString::fromUtf8("取消"), this);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QString::fromUtf8("标题:"), this));
    titleRow->addWidget(m_title);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_info);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* right = new QVBoxLayout;
    right->addWidget(m_text);
    right->addLayout(titleRow);
    auto* body = new QHBoxLayout;
    body->addWidget(m_picture);
    body->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(body);
    layout->addLayout(buttons);

    connect(m_text, &QPlainTextEdit::textChanged, this, &CEditMMSStorage::ShowInfo);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    ShowInfo();
}

CEditMMSStorage::~CEditMMSStorage() {
    // Stops playback in the destructor body, before the child QMovie is deleted along with the
    // dialog's other children.
    if (m_movie) m_movie->stop();
}

void CEditMMSStorage::ShowInfo() {
    // The text count is in QString characters, not GBK bytes, padded with zeros to four digits: 37
    // characters show as 0037.
    m_info->setText(QString::fromUtf8("图像尺寸:%1X%2,图像大小:%3K,文字大小:%4")
                        .arg(m_form.width)
                        .arg(m_form.height)
                        .arg(m_form.kilobytes)
                        .arg(m_text->toPlainText().size(), 4, 10, QLatin1Char('0')));
}

void CEditMMSStorage::FillForm(MaterialForm& form) const {
    // The title is one line; the text keeps its lines, ended the way the files hold them.
    form.title = ToGbk(m_title->text().remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
    QString text = m_text->toPlainText();
    // The editor gives bare LF breaks, so "a\nb" is stored as "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    form.text = ToGbk(text, kTextBytes);
}

bool CEditMMSStorage::Run(QWidget* parent, MaterialForm& form) {
    CEditMMSStorage dialog(form, parent);
    dialog.setFixedSize(kDialogWidth, kDialogHeight);
    if (parent) dialog.move(parent->window()->pos() + QPoint(kLeftOfWindow, kBelowWindowTop));
    // On cancel or close, the caller's form stays untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.FillForm(form);
    return true;
}

}  // namespace mervane
