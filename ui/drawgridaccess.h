#pragma once
// The draw grid for assistive technology: a table whose cells are named by the grid's tooltips.
#include <QAccessible>

class TDrawGrid;

// Registers the grid's accessible interfaces with Qt, once per process.
void InstallDrawGridAccessibility();
// The number by which assistive technology knows a cell among the grid's children.
int AccessibleCellIndex(const TDrawGrid& grid, int col, int row);
