#pragma once
// The attribute panel under the preview grid ("GroupBox1"): the selected tile's number and its flags as
// check boxes, a working copy of one tile written back on the next selection request, or for several
// tiles boxes that set or clear a flag on all of them at once.
#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tiles.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QObject;
class QStackedWidget;
class QUndoStack;
class QWidget;
class TDrawGrid;

// The tile number of a grid cell, and of the grid's current cell.
int TileAt(const TDrawGrid& grid, int col, int row);
int CurrentTile(const TDrawGrid& grid);

class TFlagPanel {
    Q_DECLARE_TR_FUNCTIONS(TFlagPanel)

public:
    // Makes the panel's controls in parent. The panel shows the set that tiles holds (the window replaces
    // it on New and Open) at the cells grid selects, and puts the changes it writes on history.
    TFlagPanel(QWidget* parent, TDrawGrid& grid, const std::unique_ptr<TAttrTiles>& tiles, QUndoStack& history);
    TFlagPanel(const TFlagPanel&) = delete;
    TFlagPanel& operator=(const TFlagPanel&) = delete;

    // The panel's controls, children of the parent given; the notebook's pages are in the order of the
    // table of kinds.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblTileNo = nullptr;
    QStackedWidget* nbkTileAttr = nullptr;
    QCheckBox* cbxCanPass = nullptr;
    QCheckBox* cbxTarget = nullptr;
    QCheckBox* cbxCanMove = nullptr;
    QCheckBox* cbxSource = nullptr;

    // Told whenever the boxes or the flags may have changed what undo would take: a tick, a box
    // click, the boxes shown anew.
    std::function<void()> OnChange;

    // A box clicked, pressed with Space or its letter: on several tiles at once it sets or clears its bit on
    // each of them now; on one tile it stays the working copy until the next selection request.
    void cbxAttrClick(QObject* Sender);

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
    // Tile n's two flag bits as the user sees them: for the tile the boxes show, what they show.
    std::uint8_t ShownFlags(int n) const;
    // After a command found no tile to select: a note on the label says so; the selection stays as it was.
    void SayNothingSelected();
    // Writes the boxes into the current tile as one undo step, when one tile is selected and they differ.
    void CommitPanel();
    // Before the grid moves away from the current tile: commits the boxes, then rebuilds its byte from them.
    void LeaveTile();

private:
public:
    // The bits of the attribute byte the boxes show.
    static constexpr std::uint8_t FlagBits = 3;

private:
    void CreateControls(QWidget* parent);
    // One tile selected, and the current cell holds it: the boxes are its working copy.
    bool OneTileShown() const;
    // The visible page's boxes: bit 0 and bit 1 of the set's kind.
    QCheckBox* Bit0Box() const;
    QCheckBox* Bit1Box() const;
    // The byte the visible boxes make.
    std::uint8_t PanelAttr() const;
    // Sets the bytes of the given tiles through one undo step; nothing when none changes.
    void ChangeAttrs(const std::vector<int>& tiles, const std::vector<std::uint8_t>& bytes, const QString& text);
    void Changed();

    TDrawGrid& FGrid;
    const std::unique_ptr<TAttrTiles>& FTiles;
    QUndoStack& FHistory;
};
