#include "tools/ui/zunAboutForm.h"

#include "tools/core/aboutinfo.h"
#include "tools/ui/zunProgramIcon.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

using namespace Zun;

namespace {
QFont labelFont(int pixels, bool bold)
{
    // Asks for several fixed-pitch families in order, with a typewriter style hint as the last
    // fallback, at a size in pixels rather than points.
    QFont f;
    f.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("Noto Sans Mono CJK JP"),
                   QStringLiteral("monospace")});
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
} // namespace

// Qt::Tool makes the dialog a tool window.
TForm2About::TForm2About(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("Form2About"));
    setWindowTitle(QStringLiteral("バージョン"));
    const AboutTexts texts = aboutTexts(versionValues());

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ImageIcon"));
    icon->setPixmap(programIcon().pixmap(48, 48));
    icon->setFixedWidth(80);
    icon->setVisible(true);

    LabelVerName = new QLabel(texts.versionLine, this);
    LabelVerName->setObjectName(QStringLiteral("LabelVerName"));
    LabelVerName->setFont(labelFont(13, true));
    LabelVerName->setStyleSheet(QStringLiteral("color: blue;"));

    LabelZunCopy = new QLabel(texts.copyright, this);
    LabelZunCopy->setObjectName(QStringLiteral("LabelZunCopy"));
    LabelZunCopy->setFont(labelFont(12, true));
    LabelZunCopy->setStyleSheet(QStringLiteral("color: black;"));

    LabelSupportURL = new QLabel(texts.supportUrl, this);
    LabelSupportURL->setObjectName(QStringLiteral("LabelSupportURL"));
    LabelSupportURL->setFont(labelFont(13, false));
    // 4227327 as a Windows colour value (0x00BBGGRR): orange.
    LabelSupportURL->setStyleSheet(QStringLiteral("color: #FF8040;"));
    LabelSupportURL->setCursor(Qt::PointingHandCursor);
    LabelSupportURL->setMouseTracking(true);
    // With no support URL, the link label stays hidden.
    LabelSupportURL->setVisible(!texts.supportUrl.isEmpty());
    // The filter sends the label's events to this dialog's eventFilter.
    LabelSupportURL->installEventFilter(this);
    // The font is saved without underline, and Leave restores it.
    m_linkFont = LabelSupportURL->font();

    btnAboutOk = new QPushButton(QStringLiteral("OK"), this);
    btnAboutOk->setObjectName(QStringLiteral("btnAboutOk"));
    btnAboutOk->setDefault(true);
    btnAboutCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnAboutCancel->setObjectName(QStringLiteral("btnAboutCancel"));
    connect(btnAboutOk, &QPushButton::clicked, this, &TForm2About::btnAboutOkClick);
    connect(btnAboutCancel, &QPushButton::clicked, this, &TForm2About::btnAboutCancelClick);

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(LabelVerName, 0, 1);
    grid->addWidget(LabelZunCopy, 1, 1);
    grid->addWidget(LabelSupportURL, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAboutOk);
    buttons->addWidget(btnAboutCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // adjustSize sets the final size first, so the dialog is centred over its parent. Without a
    // parent, the system places it.
    if (parent) {
        adjustSize();
        move(parent->geometry().center() - rect().center());
    }
}

void TForm2About::btnAboutOkClick()
{
    done(1);
}

void TForm2About::btnAboutCancelClick()
{
    done(2);
}

void TForm2About::reject()
{
    // Esc closes the box as the OK button does.
    done(1);
}

void TForm2About::LabelSupportURLClick()
{
    // The label's text itself is the address that is opened.
    if (!LabelSupportURL->text().isEmpty())
        QDesktopServices::openUrl(QUrl(LabelSupportURL->text()));
    // A timer, not a sleep: the window keeps painting while the browser starts.
    QTimer::singleShot(kCloseDelayMs, this, [this] { done(2); });
}

bool TForm2About::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LabelSupportURL) {
        switch (event->type()) {
        case QEvent::Enter:
        // Mouse tracking is on, so MouseMove arrives without a button held, and the underline
        // comes back even if the label was entered before the filter saw it.
        case QEvent::MouseMove: {
            QFont f = m_linkFont;
            f.setUnderline(true);
            LabelSupportURL->setFont(f);
            break;
        }
        case QEvent::Leave:
            LabelSupportURL->setFont(m_linkFont);
            break;
        case QEvent::MouseButtonRelease:
            LabelSupportURLClick();
            // Returning true consumes the release, so the label does no handling of its own.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
