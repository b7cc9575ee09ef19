#include "DateField.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QColor HighlightColor(0xff, 0xff, 0xe1);
constexpr int GlyphSize = 16;

// QCalendarWidget's own lower bound; setting it back is how the minimum is removed.
const QDate CalendarFloor = QDate::fromJulianDay(1);

// The edit is sized for a date, not for QLineEdit's default of seventeen characters.
class DateEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int buttonsWidth = 0;

    QSize sizeHint() const override {
        ensurePolished();
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        const QFontMetrics fm = fontMetrics();
        // Room for the widest digits plus the margins QLineEdit keeps around its text.
        const int w = fm.horizontalAdvance(QStringLiteral("00.00.00000")) + 4 + buttonsWidth;
        const QSize framed =
            style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, fm.height()), this);
        return QSize(framed.width(), QLineEdit::sizeHint().height());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The calendar's pop-up frame. A press on the field while it is open only closes it: were the
// press passed on, the field's button would open the calendar again straight away.
class DatePopup : public QFrame {
public:
    explicit DatePopup(QWidget *field) : QFrame(field, Qt::Popup), m_field(field) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAttribute(Qt::WA_WindowPropagation);
    }
    std::function<void()> cancelled; // Escape: whatever was typed is dropped
    std::function<void()> hidden;

protected:
    void mousePressEvent(QMouseEvent *event) override {
        const QRect field(m_field->mapToGlobal(QPoint(0, 0)), m_field->size());
        setAttribute(Qt::WA_NoMouseReplay, field.contains(event->globalPosition().toPoint()));
        QFrame::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (event->matches(QKeySequence::Cancel)) {
            if (cancelled) cancelled();
            hide();
            return;
        }
        QFrame::keyPressEvent(event);
    }
    void hideEvent(QHideEvent *event) override {
        QFrame::hideEvent(event);
        if (hidden) hidden();
    }

private:
    QWidget *m_field;
};

QPixmap glyph(qreal dpr, const std::function<void(QPainter &)> &draw) {
    QPixmap pm(QSize(GlyphSize, GlyphSize) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

// A page of a wall calendar: rings on top, a dark header band and a grid of days.
QIcon calendarIcon(const QColor &ink) {
    const auto draw = [ink](QPainter &p) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 3.5, 11, 10), 1.5, 1.5);
        p.fillRect(QRectF(2.5, 3.5, 11, 3), ink);
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 2), QPointF(5.5, 4.5));
        p.drawLine(QPointF(10.5, 2), QPointF(10.5, 4.5));
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.fillRect(QRectF(4.5 + col * 2.75, 8 + row * 2.5, 1.6, 1.5), ink);
    };
    QIcon icon;
    icon.addPixmap(glyph(1, draw));
    icon.addPixmap(glyph(2, draw));
    return icon;
}

QIcon clearIcon(const QColor &ink) {
    const auto draw = [ink](QPainter &p) {
        p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    };
    QIcon icon;
    icon.addPixmap(glyph(1, draw));
    icon.addPixmap(glyph(2, draw));
    return icon;
}

QToolButton *makeButton(QWidget *parent, const QString &name, const QIcon &icon) {
    auto *b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(GlyphSize, GlyphSize));
    b->setAutoRaise(true);
    // The keyboard reaches both actions from the edit itself; Tab should not stop here.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::ArrowCursor);
    b->setToolTip(name);
    b->setAccessibleName(name);
    return b;
}

// The label text a screen reader would use for a widget: mnemonic markers removed.
QString stripMnemonic(const QString &text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i >= text.size()) break;
        out += text[i];
    }
    return out;
}

bool opensCalendar(const QKeyEvent *e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    return (e->key() == Qt::Key_Down && mods == Qt::AltModifier) ||
           (e->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
           (e->key() == Qt::Key_Space && mods == Qt::NoModifier);
}

// Characters that begin or continue a typed date.
bool isDateCharacter(const QString &text) {
    static const QRegularExpression oneChar(QStringLiteral("^[0-9.,/-]$"));
    return oneChar.match(text).hasMatch();
}

bool clearsField(const QKeyEvent *e) {
    return (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) &&
           (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

DateField::DateField(QWidget *parent) : QWidget(parent), m_today([] { return QDate::currentDate(); }) {
    auto *edit = new DateEdit(this);
    m_edit = edit;
    m_edit->setReadOnly(true);
    m_edit->setCursor(Qt::ArrowCursor);
    m_edit->setAccessibleDescription(QStringLiteral("Дата выбирается из календаря"));
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_edit->installEventFilter(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    // A date has a natural width; stretching it across a form only adds blank space.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    const QColor ink = palette().color(QPalette::Text);
    m_calendarButton = makeButton(m_edit, QStringLiteral("Выбрать дату"), calendarIcon(ink));
    m_clearButton = makeButton(m_edit, QStringLiteral("Очистить дату"), clearIcon(ink));
    connect(m_calendarButton, &QToolButton::clicked, this, &DateField::showCalendar);
    connect(m_clearButton, &QToolButton::clicked, this, &DateField::clear);
    // Room for both buttons even while the clear one is hidden, so the width never jumps.
    edit->buttonsWidth = 2 * m_edit->sizeHint().height();

    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_edit);

    m_popup = new DatePopup(this);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setLocale(locale());
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    // The calendar's own inline editor misreads a typed date (it gave "15.-2147483648.0" and
    // stored another day); typing goes to the line above the calendar instead.
    m_calendar->setDateEditEnabled(false);
    if (auto *days = m_calendar->findChild<QAbstractItemView *>()) days->installEventFilter(this);

    m_typed = new QLineEdit(m_popup);
    m_typed->setObjectName(QStringLiteral("typedDate"));
    m_typed->setPlaceholderText(QStringLiteral("дд.мм.гггг"));
    m_typed->setAccessibleName(QStringLiteral("Дата цифрами"));
    m_typed->setToolTip(QStringLiteral("Введите дату цифрами и нажмите Enter"));
    m_typed->setMaxLength(10);
    m_typed->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,/-]*")), m_typed));
    m_problem = new QLabel(m_popup);
    m_problem->setObjectName(QStringLiteral("typedDateProblem"));
    m_problem->setWordWrap(true);
    m_problem->setContentsMargins(4, 2, 4, 4);
    QPalette warn = m_problem->palette();
    warn.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    m_problem->setPalette(warn);
    m_problem->hide();

    auto *popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->setSpacing(0);
    popupLayout->addWidget(m_typed);
    popupLayout->addWidget(m_calendar);
    popupLayout->addWidget(m_problem);
    connect(m_typed, &QLineEdit::returnPressed, this, &DateField::takeTyped);
    connect(m_typed, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_problem->hide();
        // A complete date is shown in the calendar as it is typed.
        const QDate d = parseTyped(text);
        if (d.isValid() && d >= m_calendar->minimumDate() && d <= m_calendar->maximumDate()) {
            m_calendar->setSelectedDate(d);
            m_calendar->setCurrentPage(d.year(), d.month());
        }
    });
    auto *popup = static_cast<DatePopup *>(m_popup);
    popup->cancelled = [this] { m_dropTyped = true; };
    popup->hidden = [this] { popupHidden(); };
    // A single click picks; Enter and double-click arrive as activated.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateField::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateField::pick);

    updateView();
}

QDate DateField::date() const {
    return m_date;
}

void DateField::setDate(const QDate &date) {
    const QDate d = date.isValid() ? date : QDate();
    if (d == m_date) return;
    m_date = d;
    updateView();
    emit dateChanged(m_date);
}

void DateField::clear() {
    setDate(QDate());
}

bool DateField::isEmpty() const {
    return m_date.isNull();
}

QString DateField::text() const {
    return m_date.isValid() ? m_date.toString(DateFormat) : QString();
}

void DateField::setMinimumDate(const QDate &date) {
    m_minimum = date.isValid() ? date : QDate();
    m_calendar->setMinimumDate(m_minimum.isValid() ? m_minimum : CalendarFloor);
}

QDate DateField::minimumDate() const {
    return m_minimum;
}

void DateField::setTodayProvider(std::function<QDate()> today) {
    m_today = today ? std::move(today) : [] { return QDate::currentDate(); };
}

void DateField::setHighlighted(bool on) {
    if (on == m_highlighted) return;
    m_highlighted = on;
    QPalette pal; // an unresolved palette gives the inherited colours back
    if (on) pal.setColor(QPalette::Base, HighlightColor);
    m_edit->setPalette(pal);
}

bool DateField::isHighlighted() const {
    return m_highlighted;
}

void DateField::setAccessibleName(const QString &name) {
    QWidget::setAccessibleName(name);
    syncAccessibleName();
}

QSize DateField::sizeHint() const {
    return m_edit->sizeHint();
}

QSize DateField::minimumSizeHint() const {
    return m_edit->minimumSizeHint();
}

QCalendarWidget *DateField::calendar() const {
    return m_calendar;
}

QLineEdit *DateField::typedDate() const {
    return m_typed;
}

QString DateField::typedDateProblem() const {
    return m_problem->isHidden() ? QString() : m_problem->text();
}

QDate DateField::parseTyped(const QString &text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})[.,/-](\\d{1,2})[.,/-](\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return {};
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? d : QDate();
}

bool DateField::takeTyped() {
    const QString text = m_typed->text().trimmed();
    if (text.isEmpty()) return false;
    const QDate d = parseTyped(text);
    QString problem;
    if (!d.isValid())
        problem = QStringLiteral("Нет такой даты: «%1». Введите дату в виде ДД.ММ.ГГГГ, например 15.03.2010.")
                      .arg(text);
    else if (m_minimum.isValid() && d < m_minimum)
        problem = QStringLiteral("Дата не может быть раньше %1.").arg(m_minimum.toString(DateFormat));
    if (!problem.isEmpty()) {
        m_problem->setText(problem);
        m_problem->show();
        m_popup->adjustSize();
        m_typed->setFocus(Qt::OtherFocusReason);
        m_typed->selectAll();
        return false;
    }
    m_typed->clear();
    m_popup->hide();
    setDate(d);
    return true;
}

void DateField::popupHidden() {
    // Leaving the pop-up by a click elsewhere keeps a complete typed date, as leaving an edit
    // keeps its text; Escape drops it.
    const bool drop = m_dropTyped;
    m_dropTyped = false;
    if (drop || m_typed->text().trimmed().isEmpty()) return;
    const QDate d = parseTyped(m_typed->text());
    m_typed->clear();
    if (d.isValid() && !(m_minimum.isValid() && d < m_minimum)) setDate(d);
}

void DateField::startTyping(const QString &text) {
    m_problem->hide();
    m_typed->setFocus(Qt::OtherFocusReason);
    m_typed->setText(text);
    emit m_typed->textEdited(text);
}

void DateField::showCalendar() {
    if (!isEnabled()) return;
    QDate today = m_today();
    QDate start = m_date.isValid() ? m_date : today;
    if (m_minimum.isValid() && start < m_minimum) start = m_minimum;

    // Today stands out so the user keeps their bearings while paging through months.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    if (today.isValid()) {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        m_calendar->setDateTextFormat(today, bold);
    }
    m_calendar->setSelectedDate(start);
    m_calendar->setCurrentPage(start.year(), start.month());
    m_typed->clear();
    m_problem->hide();
    m_dropTyped = false;

    m_popup->adjustSize();
    const QSize size = m_popup->size();
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        if (pos.y() + size.height() > area.bottom() + 1)
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - size.height()); // no room below: open above
        pos.setX(qBound(area.left(), pos.x(), area.right() + 1 - size.width()));
        pos.setY(qMax(pos.y(), area.top()));
    }
    m_popup->move(pos);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateField::pick(const QDate &date) {
    if (!date.isValid() || (m_minimum.isValid() && date < m_minimum)) return;
    m_typed->clear(); // the day chosen in the calendar wins over a half-typed one
    m_popup->hide();
    setDate(date);
}

void DateField::updateView() {
    m_edit->setText(text());
    m_clearButton->setVisible(!isEmpty());
    layoutButtons();
}

void DateField::layoutButtons() {
    QStyleOptionFrame opt;
    opt.initFrom(m_edit);
    const int frame = m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, m_edit);
    const int side = qMax(GlyphSize + 2, m_edit->height() - 2 * frame);
    const int top = (m_edit->height() - side) / 2;
    int right = m_edit->width() - frame;
    for (QToolButton *b : {m_calendarButton, m_clearButton}) {
        if (b->isHidden()) continue;
        right -= side;
        b->setGeometry(right, top, side, side);
    }
    m_edit->setTextMargins(0, 0, m_edit->width() - frame - right, 0);
}

void DateField::syncAccessibleName() {
    QString name = accessibleName();
    // A QLabel buddied to this field names it, as it would name a plain edit.
    if (name.isEmpty() && parentWidget()) {
        for (QLabel *label : parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == this) {
                name = stripMnemonic(label->text());
                break;
            }
        }
    }
    if (m_edit->accessibleName() != name) m_edit->setAccessibleName(name);
}

bool DateField::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_edit) {
        // Digits typed on the calendar's days begin a typed date.
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers mods = ke->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
            if (mods == Qt::NoModifier && isDateCharacter(ke->text())) {
                startTyping(ke->text());
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Keep a window-wide shortcut on the same key (Delete, say) from stealing it.
        auto *ke = static_cast<QKeyEvent *>(event);
        if (opensCalendar(ke) || clearsField(ke)) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (opensCalendar(ke)) {
            showCalendar();
            return true;
        }
        if (clearsField(ke)) {
            clear();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        // The text cannot be edited, so a click on it means "choose a date", as on a combo box.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            showCalendar();
            return true;
        }
        break;
    case QEvent::FocusIn:
        // Screen readers ask for the name on focus; a buddy label may have been set since.
        syncAccessibleName();
        break;
    case QEvent::Resize:
        layoutButtons();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool DateField::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::LocaleChange:
        m_calendar->setLocale(locale());
        break;
    case QEvent::Show:
    case QEvent::ParentChange:
        syncAccessibleName();
        break;
    case QEvent::Hide:
        m_popup->hide(); // a window of its own, so it would outlive the field on screen
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void DateField::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}
