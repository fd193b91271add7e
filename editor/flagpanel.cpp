#include "flagpanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QToolTip>
#include <QUndoStack>
#include <QWidget>
#include <algorithm>

#include "drawgrid.h"
#include "formstyle.h"
#include "guard.h"
#include "history.h"
#include "language.h"
#include "kinds.h"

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

TFlagPanel::TFlagPanel(QWidget* parent, TDrawGrid& grid, const std::unique_ptr<TAttrTiles>& tiles, QUndoStack& history)
    : FGrid(grid), FTiles(tiles), FHistory(history) {
    CreateControls(parent);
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
    // On the item page the box-to-stack flag comes first when tabbing.
    QWidget::setTabOrder(cbxSource, cbxCanMove);

    for (QCheckBox* box : {cbxCanPass, cbxTarget, cbxCanMove, cbxSource}) {
        QObject::connect(box, &QCheckBox::clicked, GroupBox1, [this, box] { Guard([&] { cbxAttrClick(box); }); });
        // A tick not yet written back is a change to undo and to ask about.
        QObject::connect(box, &QCheckBox::stateChanged, GroupBox1, [this] { Changed(); });
    }
}

void TFlagPanel::Changed() {
    if (OnChange) OnChange();
}

QCheckBox* TFlagPanel::Bit0Box() const { return &FTiles->Kind() == &TerrainKind ? cbxCanPass : cbxCanMove; }

QCheckBox* TFlagPanel::Bit1Box() const { return &FTiles->Kind() == &TerrainKind ? cbxTarget : cbxSource; }

void TFlagPanel::ShowTile(int n) {
    lblTileNo->setText(tr("編號: %1").arg(n));
    const std::uint8_t attr = FTiles->GetAttr(n);
    for (QCheckBox* box : {Bit0Box(), Bit1Box()}) box->setTristate(false);
    const TKindInfo& kind = FTiles->Kind();
    Bit0Box()->setChecked(attr & kind.Flags[0].Bit);
    Bit1Box()->setChecked(attr & kind.Flags[1].Bit);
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
    else if (CurrentTile(FGrid) >= FTiles->Count())
        ClearPanel();
    else if (!hadTile)
        ShowTile(CurrentTile(FGrid));
}

void TFlagPanel::ShowSelection() {
    std::vector<int> tiles = FGrid.Selection();
    // Marks never stay on cells whose tiles an undone import took away.
    if (tiles.size() > 1 && tiles.back() >= FTiles->Count()) {
        FGrid.SelectCurrentOnly();
        tiles = FGrid.Selection();
    }
    if (tiles.size() > 1) {
        ShowTiles(tiles);
    } else {
        ClearPanel();
        if (CurrentTile(FGrid) < FTiles->Count()) ShowTile(CurrentTile(FGrid));
    }
    Changed();
}

void TFlagPanel::ShowTiles(const std::vector<int>& tiles) {
    const bool range = tiles.back() - tiles.front() + 1 == int(tiles.size());
    lblTileNo->setText(range ? tr("編號: %1 - %2").arg(tiles.front()).arg(tiles.back())
                             : tr("編號: 已選取 %n 張圖片", nullptr, int(tiles.size())));
    for (const std::uint8_t bit : {std::uint8_t(1), std::uint8_t(2)}) {
        const auto set = std::count_if(tiles.begin(), tiles.end(), [&](int n) { return FTiles->GetAttr(n) & bit; });
        QCheckBox* box = bit == 1 ? Bit0Box() : Bit1Box();
        const bool some = set != 0 && set != std::ptrdiff_t(tiles.size());
        box->setTristate(some);
        box->setCheckState(some ? Qt::PartiallyChecked : set != 0 ? Qt::Checked : Qt::Unchecked);
    }
}

std::uint8_t TFlagPanel::PanelAttr() const {
    std::uint8_t attr = 0;
    if (Bit0Box()->isChecked()) attr |= 1;
    if (Bit1Box()->isChecked()) attr |= 2;
    return attr;
}

bool TFlagPanel::OneTileShown() const { return FGrid.SelectedCount() == 1 && CurrentTile(FGrid) < FTiles->Count(); }

// Only the two flag bits count: the boxes show nothing else, so bits 2 to 7 are no change the user made.
bool TFlagPanel::PanelPending() const {
    return OneTileShown() && PanelAttr() != (FTiles->GetAttr(CurrentTile(FGrid)) & FlagBits);
}

std::uint8_t TFlagPanel::ShownFlags(int n) const {
    if (n == CurrentTile(FGrid) && OneTileShown()) return PanelAttr();
    return FTiles->GetAttr(n) & FlagBits;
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
    if (OneTileShown()) FTiles->SetAttr(CurrentTile(FGrid), PanelAttr());
}

void TFlagPanel::ChangeAttrs(const std::vector<int>& tiles, const std::vector<std::uint8_t>& bytes,
                             const QString& text) {
    std::vector<std::uint8_t> before;
    for (const int n : tiles) before.push_back(FTiles->GetAttr(n));
    if (before == bytes) return;
    FHistory.push(new TAttrChange(*FTiles, tiles, std::move(before), bytes, text));
}

void TFlagPanel::cbxAttrClick(QObject* Sender) {
    const std::vector<int> tiles = FGrid.Selection();
    if (tiles.size() > 1) {
        auto* box = static_cast<QCheckBox*>(Sender);
        const std::uint8_t bit = box == Bit0Box() ? 1 : 2;
        const bool set = box->checkState() == Qt::Checked;
        std::vector<std::uint8_t> bytes;
        for (const int n : tiles) bytes.push_back(set ? FTiles->GetAttr(n) | bit : FTiles->GetAttr(n) & ~bit);
        const int count = int(tiles.size());
        const QString text =
            (set ? tr("設定「%1」(%n 張圖片)", nullptr, count) : tr("清除「%1」(%n 張圖片)", nullptr, count))
                .arg(box->text());
        ChangeAttrs(tiles, bytes, text);
        ShowSelection();
    }
    Changed();
}
