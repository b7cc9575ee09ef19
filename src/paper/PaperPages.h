#pragma once
// The form drawn on pages: landscape A4, the table breaking across pages with its head repeated,
// page numbers, Cyrillic in an embedded font. The print preview and the PDF file both draw here.
#include "PaperForm.h"

class QPagedPaintDevice;

namespace paper {

// Sets landscape A4 with the form's margins on `device`, then draws every sheet, each from a new
// page. Returns the number of pages drawn.
int drawPages(const Form &form, QPagedPaintDevice &device);

// Writes the form as a PDF file to `path`, replacing what is there. Throws std::runtime_error
// with the cause when it cannot; the caller writes under a temporary name and renames it.
void writePdf(const Form &form, const QString &path, const QString &title);

} // namespace paper
