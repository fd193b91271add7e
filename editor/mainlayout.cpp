#include "mainform.h"

// The main window's controls, their places as the window grows, and the size, place, zoom and status bar it
// remembers from one run to the next.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "drawgrid.h"
#include "formstyle.h"
#include "guard.h"
#include "screen.h"
#include "settings.h"

namespace {
constexpr int ClientWidth = 481;
constexpr int ClientHeight = 359;
// The grid's designed place; the labels and the panel below it keep their distance from its bottom edge.
constexpr QRect GridPlace(103, 94, 362, 121);

// The client area: never smaller than designed, and that size when nothing says otherwise.
class TClientArea : public QWidget {
public:
    explicit TClientArea(QWidget* parent, std::function<void()> onResize)
        : QWidget(parent), FOnResize(std::move(onResize)) {
        setMinimumSize(ClientWidth, ClientHeight);
    }
    QSize sizeHint() const override { return {ClientWidth, ClientHeight}; }

protected:
    void resizeEvent(QResizeEvent*) override { FOnResize(); }

private:
    std::function<void()> FOnResize;
};

}  // namespace

void TMainForm::CreateControls() {
    auto* client = new TClientArea(this, [this] { LayOutClient(); });
    setCentralWidget(client);

    Label1 = MakeLabel(client, "Label1", tr("圖片數目:"), {9, 17, 86, 18});
    lblTileNum = MakeLabel(client, "lblTileNum", QStringLiteral("lblTileNum"), {104, 19, 121, 15});
    Label3 = MakeLabel(client, "Label3", tr("種類:"), {9, 51, 86, 19});
    lblTileKind = MakeLabel(client, "lblTileKind", QString(), {103, 51, 267, 19});
    Label2 = MakeLabel(client, "Label2", tr("圖片預覽:"), {9, 94, 104, 19});

    grdPreview = new TDrawGrid(client);
    grdPreview->setObjectName(QStringLiteral("grdPreview"));
    grdPreview->setGeometry(GridPlace);
    QPalette gridColours = grdPreview->palette();
    gridColours.setColor(QPalette::Button, ToQColor(clBtnFace));
    grdPreview->setPalette(gridColours);
    grdPreview->OnDrawCell = [this](int col, int row, QPainter& canvas, const QRect& rect) {
        grdPreviewDrawCell(grdPreview, col, row, canvas, rect);
    };
    grdPreview->OnDrawRow = [this](int row, int firstCol, int lastCol, QPainter& canvas, const QRect& firstCell,
                                   int pitchX) {
        return grdPreviewDrawRow(grdPreview, row, firstCol, lastCol, canvas, firstCell, pitchX);
    };
    grdPreview->OnCellHint = [this](int col, int row) { return grdPreviewCellHint(col, row); };
    // What a handler lets out during a mouse, key, wheel or paint event ends in the error box, as it
    // would from a menu command; the grid counts the request as refused.
    grdPreview->OnHandlerError = [](std::exception_ptr error) { Guard([&] { std::rethrow_exception(error); }); };

    Label4 = MakeLabel(client, "Label4", tr("圖片屬性:"), {9, 231, 104, 19});

    // The attribute panel makes its controls and takes the grid's select-cell requests.
    FPanel = std::make_unique<TFlagPanel>(client, *grdPreview, *FDocument);

    grdPreview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdPreview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { Guard([&] { ShowGridMenu(point); }); });
    connect(grdPreview, &TDrawGrid::ZoomChanged, this, [this](int zoom) {
        EditorSettings()->setValue(ZoomKey, zoom);
        UpdateZoomMenu();
        UpdateStatusBar();
    });
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setFont(font());
    // One column across the bar: an import's note (importnote.h) above the counts, each with the bar's
    // whole width, so neither squeezes the other at the designed size.
    auto* column = new QWidget(statusBar());
    FStatusColumn = new QVBoxLayout(column);
    FStatusColumn->setContentsMargins(0, 0, 0, 0);
    FStatusColumn->setSpacing(2);
    lblStatusCounts = new QLabel(column);
    lblStatusCounts->setObjectName(QStringLiteral("lblStatusCounts"));
    FStatusColumn->addWidget(lblStatusCounts);
    statusBar()->addWidget(column, 1);
    statusBar()->hide();
    LayOutClient();
}

void TMainForm::LayOutClient() {
    QWidget* client = centralWidget();
    if (!client || !FPanel) return;
    const int dw = std::max(0, client->width() - ClientWidth);
    const int dh = std::max(0, client->height() - ClientHeight);
    grdPreview->setGeometry(GridPlace.adjusted(0, 0, dw, dh));
    const int below = GridPlace.bottom() + 1 + dh + 16;
    Label4->move(9, below);
    GroupBox1()->move(GridPlace.left(), below);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayOutClient();
}

// Without a remembered state the window opens at its designed size and place.
void TMainForm::RestoreWindowState() {
    const std::unique_ptr<QSettings> settings = EditorSettings();
    grdPreview->SetZoom(settings->value(ZoomKey, 1).toInt());
    const bool bar = settings->value(StatusBarKey, false).toBool();
    mnuShowStatusBar->setChecked(bar);
    lblStatusCounts->setVisible(bar);
    statusBar()->setVisible(bar);
    UpdateStatusBar();
    adjustSize();
    if (!restoreGeometry(settings->value(GeometryKey).toByteArray())) {
        resize(sizeHint());
        PlaceFrame(*this, QPoint(197, 176));
    }
}

void TMainForm::SaveWindowState() const { EditorSettings()->setValue(GeometryKey, saveGeometry()); }
