#pragma once
// Building SQL text: the rules that keep user text out of statement syntax.
#include <QString>
#include <QStringList>

// The text as an SQL string literal: between apostrophes, every inner apostrophe doubled.
// The empty text gives ''. Only for statements that take no parameters (CREATE DATABASE) and for
// tests' fixtures; every other statement binds its values.
QString quoteSqlText(const QString &text);

// Splits a script into statements. Statements end with the current terminator (";" at first);
// "SET TERM x ;" changes it, as isql does, so trigger bodies can hold semicolons.
// Comments ("-- ..." to the end of the line) and empty statements are dropped.
QStringList splitSqlScript(const QString &script);
