#pragma once
// Writing a file's bytes so that a failure is seen and named. A full disk takes part of a write
// without an error and only the next write says why; Qt then reports "Unknown error", or nothing
// at all when the bytes sat in its buffer. Callers write under a temporary name and rename, so the
// file appears whole or not at all.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Writes every byte of `bytes` at the file's position and flushes them to the system. Empty when
// done, otherwise the system's reason.
QString writeAll(QFileDevice &file, const QByteArray &bytes);
