#pragma once
// The attribute panel under the preview grid ("GroupBox1"): the selected tile's number and its flags as
// check boxes, a working copy of one tile written back on the next selection request, or for several
// tiles boxes that set or clear a flag on all of them at once.
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "kinds.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QStackedWidget;
class QWidget;
class TDocument;
class TDrawGrid;

// The tile number of a grid cell, and of the grid's current cell.
int TileAt(const TDrawGrid& grid, int col, int row);
int CurrentTile(const TDrawGrid& grid);

class TFlagPanel : public QObject {
    Q_OBJECT

public:
    // Makes the panel's controls in parent. The panel answers grid's select-cell requests and follows its
    // selection, shows the document's set at the cells selected, and writes the changes through it.
    TFlagPanel(QWidget* parent, TDrawGrid& grid, TDocument& document);

    // The panel's controls, children of the parent given; the notebook's pages are in the order of the
    // table of kinds.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblTileNo = nullptr;
    QStackedWidget* nbkTileAttr = nullptr;
    QCheckBox* cbxCanPass = nullptr;
    QCheckBox* cbxTarget = nullptr;
    QCheckBox* cbxCanMove = nullptr;
    QCheckBox* cbxSource = nullptr;

    // Asked before a cell becomes current: writes the boxes into the tile being left and loads them from
    // the proposed one, or refuses a cell that holds no tile.
    void grdPreviewSelectCell(QObject* Sender, int ACol, int ARow, bool& CanSelect);
    // A box clicked, pressed with Space or its letter: on several tiles at once it sets or clears its bit on
    // each of them now; on one tile it stays the working copy until the next selection request.
    void cbxAttrClick(QObject* Sender);

    // The box of flag i clicked, as the user clicks it: a tick on one tile, set or clear on several.
    void ToggleFlag(int i);
    // The attribute panel showing tile n.
    void ShowTile(int n);
    // The panel as at start-up: "編號:" and every box clear, on both pages.
    void ClearPanel();
    // After New or Open: the boxes mirror the new set's current cell, never the old set's tile.
    void LoadPanelFromNewSet();
    // After Import: the boxes stay the current tile's working copy while that cell still holds a tile;
    // a cell that has just got a tile (hadTile false) shows it.
    void PanelAfterImport(bool hadTile, bool severalSelected);
    // The panel as the set holds the selection: one tile's flags, or for several tiles each box checked,
    // unchecked or partly checked.
    void ShowSelection();
    void ShowTiles(const std::vector<int>& tiles);
    // Whether the byte the visible boxes make differs from the current tile's (one tile selected), and
    // what writing it back would be called in the Edit menu.
    bool PanelPending() const;
    QString PanelChangeText() const;
    // Tile n's flag bits as the user sees them: for the tile the boxes show, what they show.
    std::uint8_t ShownFlags(int n) const;
    // After a command found no tile to select: a note on the label says so; the selection stays as it was.
    void SayNothingSelected();
    // Writes the boxes into the current tile as one undo step, when one tile is selected and they differ.
    void CommitPanel();
    // Before the grid moves away from the current tile: commits the boxes, then rebuilds its byte from them.
    void LeaveTile();

signals:
    // The boxes or the flags may have changed what undo would take: a tick, a box click, the boxes shown
    // anew.
    void BoxesChanged();

private:
    void CreateControls(QWidget* parent);
    // One tile selected, and the current cell holds it: the boxes are its working copy.
    bool OneTileShown() const;
    // The visible page's box of flag i of the set's kind.
    QCheckBox* FlagBox(int i) const;
    // The byte the visible boxes make.
    std::uint8_t PanelAttr() const;
    // Sets the bytes of the given tiles through one undo step.
    void ChangeAttrs(const std::vector<int>& tiles, const std::vector<std::uint8_t>& bytes, const QString& text);

    TDrawGrid& FGrid;
    TDocument& FDocument;
    // Per page (in the order of the table of kinds), the box of each flag.
    QCheckBox* FBoxes[KindCount][FlagCount] = {};
    // While the panel writes through the document, the change it hears of is its own.
    bool FWriting = false;
};
