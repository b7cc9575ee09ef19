#pragma once
// The reference OKOGU table (authorities by section and position code) for its picker.
class MemTable;

namespace okogu {

// Makes `list` read every OKOGU position when it next opens.
void selectAll(MemTable &list);

} // namespace okogu
