#include "flagpanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QToolTip>
#include <QScopedValueRollback>
#include <QWidget>
#include <algorithm>

#include "document.h"
#include "drawgrid.h"
#include "formstyle.h"
#include "guard.h"
#include "language.h"

namespace {
// A flag's box, its caption from the table of kinds.
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption, const QRect& place) {
    auto* box = new QCheckBox(CoreText("TileKinds", caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    return box;
}
}  // namespace

int TileAt(const TDrawGrid& grid, int col, int row) { return col + row * grid.ColCount(); }

int CurrentTile(const TDrawGrid& grid) { return TileAt(grid, grid.Col(), grid.Row()); }

TFlagPanel::TFlagPanel(QWidget* parent, TDrawGrid& grid, TDocument& document) : FGrid(grid), FDocument(document) {
    CreateControls(parent);
    FGrid.OnSelectCell = [this](int col, int row, bool& canSelect) {
        grdPreviewSelectCell(&FGrid, col, row, canSelect);
    };
    FGrid.OnSelectionChange = [this] { ShowSelection(); };
    // A step undone or redone: the boxes mirror the set again.
    connect(&FDocument, &TDocument::AttrsChanged, this, [this] {
        if (!FWriting) ShowSelection();
    });
}

void TFlagPanel::CreateControls(QWidget* parent) {
    GroupBox1 = new QGroupBox(tr("資訊及屬性"), parent);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(103, 231, 362, 113);
    lblTileNo = MakeLabel(GroupBox1, "lblTileNo", tr("編號:"), {9, 26, 258, 18});

    nbkTileAttr = new QStackedWidget(GroupBox1);
    nbkTileAttr->setObjectName(QStringLiteral("nbkTileAttr"));
    nbkTileAttr->setGeometry(9, 51, 344, 53);

    auto* terrainPage = new QWidget;
    terrainPage->setObjectName(QStringLiteral("Terrain"));
    cbxCanPass = MakeCheckBox(terrainPage, "cbxCanPass", TerrainKind.Flags[0].Caption, {9, 4, 215, 19});
    cbxTarget = MakeCheckBox(terrainPage, "cbxTarget", TerrainKind.Flags[1].Caption, {9, 26, 215, 18});
    nbkTileAttr->addWidget(terrainPage);

    auto* itemPage = new QWidget;
    itemPage->setObjectName(QStringLiteral("Item"));
    cbxCanMove = MakeCheckBox(itemPage, "cbxCanMove", ItemsKind.Flags[0].Caption, {9, 4, 215, 19});
    cbxSource = MakeCheckBox(itemPage, "cbxSource", ItemsKind.Flags[1].Caption, {9, 26, 215, 18});
    nbkTileAttr->addWidget(itemPage);
    FBoxes[KindIndex(TerrainKind)][0] = cbxCanPass;
    FBoxes[KindIndex(TerrainKind)][1] = cbxTarget;
    FBoxes[KindIndex(ItemsKind)][0] = cbxCanMove;
    FBoxes[KindIndex(ItemsKind)][1] = cbxSource;
    // On the item page the box-to-stack flag comes first when tabbing.
    QWidget::setTabOrder(cbxSource, cbxCanMove);

    for (QCheckBox* box : {cbxCanPass, cbxTarget, cbxCanMove, cbxSource}) {
        QObject::connect(box, &QCheckBox::clicked, GroupBox1, [this, box] { Guard([&] { cbxAttrClick(box); }); });
        // A tick not yet written back is a change to undo and to ask about.
        QObject::connect(box, &QCheckBox::stateChanged, this, &TFlagPanel::BoxesChanged);
    }
}

void TFlagPanel::ToggleFlag(int i) { FlagBox(i)->click(); }

QCheckBox* TFlagPanel::FlagBox(int i) const { return FBoxes[KindIndex(FDocument.Tiles().Kind())][i]; }

// The boxes are a working copy of the current tile's flags: every request commits them, whether the
// proposed cell is taken or not. A taken cell is shown alone until the grid says what it selected.
void TFlagPanel::grdPreviewSelectCell(QObject*, int ACol, int ARow, bool& CanSelect) {
    LeaveTile();
    const int n = TileAt(FGrid, ACol, ARow);
    if (n < FDocument.Tiles().Count())
        ShowTile(n);
    else
        CanSelect = false;
}

void TFlagPanel::ShowTile(int n) {
    lblTileNo->setText(tr("編號: %1").arg(n));
    const std::uint8_t attr = FDocument.Tiles().GetAttr(n);
    const TKindInfo& kind = FDocument.Tiles().Kind();
    for (int i = 0; i < FlagCount; ++i) {
        FlagBox(i)->setTristate(false);
        FlagBox(i)->setChecked(attr & kind.Flags[i].Bit);
    }
}

void TFlagPanel::ClearPanel() {
    lblTileNo->setText(tr("編號:"));
    for (QCheckBox* box : {cbxCanPass, cbxTarget, cbxCanMove, cbxSource}) {
        box->setTristate(false);
        box->setChecked(false);
    }
}

// Called after the refresh, whose row-count change may have moved the current cell. The write-back that
// move ran could not reach the new set: a cell below the new last row lies past the new set's tiles. Once
// the boxes are loaded here, the next write-back stores what the new set already holds.
void TFlagPanel::LoadPanelFromNewSet() {
    FGrid.SelectCurrentOnly();
    ShowSelection();
}

// Several selected tiles had nothing pending in the boxes: the current tile alone is shown from the set.
// A current cell that has just got a tile (hadTile false) shows it, as after New and Open.
void TFlagPanel::PanelAfterImport(bool hadTile, bool severalSelected) {
    if (severalSelected || FGrid.SelectedCount() > 1)
        LoadPanelFromNewSet();
    else if (CurrentTile(FGrid) >= FDocument.Tiles().Count())
        ClearPanel();
    else if (!hadTile)
        ShowTile(CurrentTile(FGrid));
}

void TFlagPanel::ShowSelection() {
    std::vector<int> tiles = FGrid.Selection();
    // Marks never stay on cells whose tiles an undone import took away.
    if (tiles.size() > 1 && tiles.back() >= FDocument.Tiles().Count()) {
        FGrid.SelectCurrentOnly();
        tiles = FGrid.Selection();
    }
    if (tiles.size() > 1) {
        ShowTiles(tiles);
    } else {
        ClearPanel();
        if (CurrentTile(FGrid) < FDocument.Tiles().Count()) ShowTile(CurrentTile(FGrid));
    }
    emit BoxesChanged();
}

void TFlagPanel::ShowTiles(const std::vector<int>& tiles) {
    const bool range = tiles.back() - tiles.front() + 1 == int(tiles.size());
    lblTileNo->setText(range ? tr("編號: %1 - %2").arg(tiles.front()).arg(tiles.back())
                             : tr("編號: 已選取 %n 張圖片", nullptr, int(tiles.size())));
    const TAttrTiles& set = FDocument.Tiles();
    for (int i = 0; i < FlagCount; ++i) {
        const std::uint8_t bit = set.Kind().Flags[i].Bit;
        const auto ticked = std::count_if(tiles.begin(), tiles.end(), [&](int n) { return set.GetAttr(n) & bit; });
        QCheckBox* box = FlagBox(i);
        const bool some = ticked != 0 && ticked != std::ptrdiff_t(tiles.size());
        box->setTristate(some);
        box->setCheckState(some ? Qt::PartiallyChecked : ticked != 0 ? Qt::Checked : Qt::Unchecked);
    }
}

std::uint8_t TFlagPanel::PanelAttr() const {
    std::uint8_t attr = 0;
    for (int i = 0; i < FlagCount; ++i)
        if (FlagBox(i)->isChecked()) attr |= FDocument.Tiles().Kind().Flags[i].Bit;
    return attr;
}

bool TFlagPanel::OneTileShown() const {
    return FGrid.SelectedCount() == 1 && CurrentTile(FGrid) < FDocument.Tiles().Count();
}

// Only the two flag bits count: the boxes show nothing else, so bits 2 to 7 are no change the user made.
bool TFlagPanel::PanelPending() const {
    return OneTileShown() && PanelAttr() != (FDocument.Tiles().GetAttr(CurrentTile(FGrid)) & FlagMask);
}

std::uint8_t TFlagPanel::ShownFlags(int n) const {
    if (n == CurrentTile(FGrid) && OneTileShown()) return PanelAttr();
    return FDocument.Tiles().GetAttr(n) & FlagMask;
}

// A note over the label, which keeps naming the selection that stays.
void TFlagPanel::SayNothingSelected() {
    QToolTip::showText(lblTileNo->mapToGlobal(QPoint(0, lblTileNo->height())), tr("沒有符合的圖片，選取不變"),
                       lblTileNo);
}

QString TFlagPanel::PanelChangeText() const { return tr("編號 %1 的屬性").arg(CurrentTile(FGrid)); }

void TFlagPanel::CommitPanel() {
    if (PanelPending()) ChangeAttrs({CurrentTile(FGrid)}, {PanelAttr()}, PanelChangeText());
}

// Leaving a tile rebuilds its byte from the boxes. With its flags as they were, clearing its other bits
// is no step of the user's: it neither goes on the history nor counts as a change.
void TFlagPanel::LeaveTile() {
    CommitPanel();
    if (OneTileShown()) {
        const QScopedValueRollback writing(FWriting, true);
        FDocument.KeepFlagsOnly(CurrentTile(FGrid));
    }
}

void TFlagPanel::ChangeAttrs(const std::vector<int>& tiles, const std::vector<std::uint8_t>& bytes,
                             const QString& text) {
    const QScopedValueRollback writing(FWriting, true);
    FDocument.ChangeAttrs(tiles, bytes, text);
}

void TFlagPanel::cbxAttrClick(QObject* Sender) {
    const std::vector<int> tiles = FGrid.Selection();
    if (tiles.size() > 1) {
        auto* box = static_cast<QCheckBox*>(Sender);
        const TAttrTiles& tileSet = FDocument.Tiles();
        int flag = 0;
        while (flag + 1 < FlagCount && FlagBox(flag) != box) ++flag;
        const std::uint8_t bit = tileSet.Kind().Flags[flag].Bit;
        const bool set = box->checkState() == Qt::Checked;
        std::vector<std::uint8_t> bytes;
        for (const int n : tiles) bytes.push_back(set ? tileSet.GetAttr(n) | bit : tileSet.GetAttr(n) & ~bit);
        const int count = int(tiles.size());
        const QString text =
            (set ? tr("設定「%1」(%n 張圖片)", nullptr, count) : tr("清除「%1」(%n 張圖片)", nullptr, count))
                .arg(box->text());
        ChangeAttrs(tiles, bytes, text);
        ShowSelection();
    }
    emit BoxesChanged();
}
