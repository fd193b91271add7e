/*
 * Builds a fixed-size dialog in code and routes its clicks. Both link labels share one handler,
 * which tells them apart by the Tag property given to them at creation and runs inside Guard. The
 * box closes through done(), with one result code for the button and another for reject.
 */
#include "about.h"

#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <qdrawutil.h>

#include "aboutinfo.h"
#include "bitmap.h"
#include "forms.h"
#include "formstyle.h"
#include "guard.h"
#include "screen.h"
#include "streams.h"

namespace {
// The build settings' default team name, translated on the contact line; another build's team shows as set.
[[maybe_unused]] const char* const DefaultTeam = QT_TRANSLATE_NOOP("TAboutBox", "製作小組");

// A panel with a lowered outer and a raised inner bevel.
class TBevelPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // Two one-pixel frames side by side: in a 281 x 177 panel the second is inset to 279 x
        // 175.
        QPainter painter(this);
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
        qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

TClickLabel* MakeLink(QWidget* parent, const char* name, const QString& text, const QRect& place, int tag, QFont font) {
    auto* link = new TClickLabel(text, parent);
    link->setObjectName(QLatin1String(name));
    link->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    link->setGeometry(place);
    link->setProperty("Tag", tag);
    link->setCursor(Qt::PointingHandCursor);
    // The font came by value, so underlining it leaves the caller's font alone.
    font.setUnderline(true);
    link->setFont(font);
    QPalette colours = link->palette();
    colours.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(colours);
    return link;
}
}  // namespace

QImage ProgramIconImage() {
    QFile file(QStringLiteral(":/korrabin.bmp"));
    // A resource that cannot be opened gives a null image, which leaves the icon label empty.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    return ToQImage(bitmap.Image());
}

void TClickLabel::mousePressEvent(QMouseEvent* event) {
    // Taking the press makes the release come here too.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The pressed label holds the mouse, so a release can also arrive from outside it. Dragging
    // off before letting go therefore cancels the click: in a label 17 high, a release at y = 20
    // emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    ApplyFormLook(*this);
    setFixedSize(300, 229);

    Panel1 = new TBevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 177);

    // Places on the panel are relative to it: 8, 8 here is 16, 16 in the dialog.
    ProgramIcon = MakeLabel(Panel1, "ProgramIcon", QString(), {8, 8, 65, 57});
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap::fromImage(ProgramIconImage()));

    ProductName = MakeLabel(Panel1, "ProductName", QStringLiteral("Korrabin"), {88, 16, 177, 17});
    Version = MakeLabel(Panel1, "Version", tr("Version 1.0"), {88, 40, 145, 25});

    // One arg call fills both places, so a %2 inside the team name is not taken for a placeholder.
    const QString contact = tr("%1 <%2>").arg(tr(KorrabinContactTeam), QString::fromUtf8(KorrabinContactMail));
    lblContact = MakeLink(Panel1, "lblContact", contact, {8, 80, 257, 17}, 0, font());

    // Arial where it is installed, the face the box names; else a face with its metrics, so the line and
    // its underline fit the label made for Arial.
    QFont webFont(QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    // Sized in pixels, not points, so the text height does not follow the screen's resolution and
    // outgrow the 17-pixel label.
    webFont.setPixelSize(15);
    webFont.setItalic(true);
    Label1 = MakeLink(Panel1, "Label1", QString::fromUtf8(KorrabinWebUrl), {8, 96, 257, 17}, 1, webFont);

    Comments = MakeLabel(Panel1, "Comments", tr("推箱子遊戲 Korrabin 的圖庫編輯器。歡迎自由使用及轉送，風險自負。"),
                         {8, 120, 265, 49});
    Comments->setWordWrap(true);

    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(114, 196, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });

    // The slot captures link by value, because the loop variable is gone when a click comes.
    for (TClickLabel* link : {lblContact, Label1})
        connect(link, &TClickLabel::clicked, this, [this, link] { Guard([&] { Label1Click(link); }); });
}

void TAboutBox::Label1Click(QObject* Sender) {
    QString target;
    // A sender without a Tag property also reads as 0 and takes the mail branch.
    switch (Sender->property("Tag").toInt()) {
        case 0:
            target = QStringLiteral("mailto:") + QString::fromUtf8(KorrabinContactMail);
            break;
        case 1:
            target = QString::fromUtf8(KorrabinWebUrl);
            break;
        default:
            return;
    }
    // Whether a mail program or browser took it is not reported.
    QDesktopServices::openUrl(QUrl(target));
}

// QDialog's close handling calls reject, which is how the close box gets here.
void TAboutBox::reject() { done(mrCancel); }

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // QDialog would turn Escape into reject. Accepting the key also keeps it from travelling on to
    // a parent widget; other keys, such as Enter for the default button, keep their usual
    // handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event) {
    // The base handler may position the dialog itself, so centring comes after it, and again on
    // each later show.
    QDialog::showEvent(event);
    CenterOnScreen(*this);
}
