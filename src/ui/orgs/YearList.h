#pragma once
#include <QVariant>

class ColumnProxy;
class Databases;
class QListView;
class QObject;

// A list of the current organization's years (the organization years dataset) with its own
// highlight.
class YearList {
public:
    YearList(Databases &databases, QObject *owner);
    QListView *view;
    ColumnProxy *proxy;
    // The year key of the highlighted entry, or an invalid QVariant.
    QVariant highlightedKey() const;
    void highlightKey(const QVariant &key);

private:
    Databases &m_databases;
};
