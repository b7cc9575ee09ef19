#pragma once
// Windows-1251, the code page of the files that Windows-era peers read and write
// (Log.txt, updates.ini). Our own table keeps the conversion independent of ICU.
#include <QByteArray>
#include <QString>

QByteArray toCp1251(const QString &text); // characters without a code become '?'
QString fromCp1251(const QByteArray &bytes);
