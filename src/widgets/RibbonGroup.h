#pragma once
#include <QFrame>
#include <QString>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;

// A panel of large buttons (or any custom content) with its title underneath.
class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    explicit RibbonGroup(const QString &title, QWidget *parent = nullptr);

    // A large button for the action: the button takes the action's objectName, shows its text as
    // the caption (which may hold "\r\n" to break it into two lines under the icon) and its
    // tooltip as the hint, and is enabled while the action is.
    QToolButton *addButton(QAction *action);
    void addWidget(QWidget *w);
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QHBoxLayout *m_content = nullptr;
    QLabel *m_titleLabel = nullptr;
};
