#include "picturedlg.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <exception>

#include "bitmap.h"
#include "screen.h"
#include "paths.h"

namespace {
constexpr int PreviewSize = 160;

// The picture through our own BMP reader, so the preview shows what an import would take.
QImage ReadPicture(const QString& path) {
    if (!QFileInfo(path).isFile()) return {};
    try {
        TBitmap bitmap;
        bitmap.LoadFromFile(FilePath(path));
        return ToQImage(bitmap.Image());
    } catch (const std::exception&) {
        // Not a picture we can read: the preview stays empty, and the import will say why.
        return {};
    }
}
}  // namespace

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    // Otherwise the toolkit's defaults: a typed name that does not exist is taken as it is.
    setAcceptMode(QFileDialog::AcceptOpen);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlPreview"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    lblPictureSize = new QLabel(panel);
    lblPictureSize->setObjectName(QStringLiteral("lblPictureSize"));
    lblPictureSize->setAlignment(Qt::AlignCenter);
    imgPreview = new QLabel(panel);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFrameShape(QFrame::StyledPanel);
    imgPreview->setFrameShadow(QFrame::Sunken);
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setFixedSize(PreviewSize, PreviewSize);
    column->addWidget(lblPictureSize);
    column->addWidget(imgPreview);
    column->addStretch();

    // The dialog of our own lays itself out in a grid: the preview takes a new column on the right.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);

    connect(this, &QFileDialog::currentChanged, this, &TOpenPictureDialog::ShowPreview);
    ShowPreview(QString());
}

void TOpenPictureDialog::ShowPreview(const QString& path) {
    const QImage picture = ReadPicture(path);
    if (picture.isNull()) {
        lblPictureSize->setText(tr("(None)"));
        imgPreview->clear();
        return;
    }
    lblPictureSize->setText(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height()));
    const QSize room = imgPreview->contentsRect().size();
    QPixmap pixmap = QPixmap::fromImage(picture);
    if (pixmap.width() > room.width() || pixmap.height() > room.height())
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgPreview->setPixmap(pixmap);
}

// The toolkit sizes the dialog for its list alone; the preview column took that room, so the dialog
// first shows wide enough for the list's columns (and its scroll bar) beside the preview.
void TOpenPictureDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    if (FSized) return;
    FSized = true;
    const auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    const int needed =
        list->header()->length() + list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth();
    if (needed > list->width()) resize(width() + needed - list->width(), height());
}
