#pragma once
// A grid over a dataset through FieldColumns: the grid's current row and the dataset's current
// row are one and the same, whichever of the two moves.
class MemTable;
class FieldColumns;
class QAbstractItemView;

// Moves made by the view while the dataset inserts or removes rows are not followed: moving
// would store the row being edited, and the dataset places its current row itself then.
void followCurrentRow(QAbstractItemView *view, FieldColumns *columns, MemTable *table);
