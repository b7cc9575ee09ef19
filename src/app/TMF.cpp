/*
 * Runs the main window. It builds a ribbon of command tabs, a stack of pages (organization
 * requisites, reporting years, the quarterly table, the yearly form and an empty page) and a
 * status bar. The window keeps the current organization, year, quarter and object as plain ids,
 * with -1 meaning none, and reads everything it shows from the data sets of the TDM it was given.
 * loadOrg takes the organization from DataSetOrg and drops any year. loadYear then opens that
 * organization's years, picks one, fills its requisites and opens its objects, yearly table and
 * quarter. Commands check requireOrg or requireYear before they open dialogs, and choosing a
 * ribbon tab switches the page.
 */
#include "TMF.h"
#include "common/WebAddresses.h"

#include "BalanceRules.h"
#include "ColumnProxy.h"
#include "DataGrid.h"
#include "Db.h"
#include "OrgScale.h"
#include "Ribbon.h"
#include "TDM.h"
#include "common/FormFields.h"
#include "maintenance/FormAbout.h"
#include "maintenance/FormGetReader.h"
#include "objects/TFormPickObject.h"
#include "orgs/TFormChooseOrg.h"
#include "orgs/TFormOrg.h"
#include "orgs/TFormOrgYear.h"
#include "orgs/YearDialogs.h"
#include "tables/YearGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDoubleValidator>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Captions and texts shared by the commands below; kNoOrg and kNoYear are the warnings that
// requireOrg and requireYear show.
const QString kError = QStringLiteral("Ошибка");
const QString kNoOrg = QStringLiteral("Не выбрана организация.");
const QString kNoYear = QStringLiteral("Не выбран год отчетности.");

// A read-only field with its label.
QLineEdit *addField(QFormLayout *form, const char *objectName, const QString &label,
                    const QString &hint = {}) {
    QLineEdit *edit = formfields::addText(form, objectName, label, 0, formfields::Input::Free, hint);
    edit->setReadOnly(true);
    return edit;
}

using formfields::put;
// Every value shown on the pages goes through formfields::fieldText, so each field turns a record
// value into text the same way.
QString text(const QVariant &v) {
    return formfields::fieldText(v);
}

// A null value gives an empty field; any other value is read as a date with leading zeros, e.g. 5
// March 2021 gives "05.03.2021".
QString dateText(const QVariant &v) {
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// The icon comes from the application's current style, so it follows the style that
// prepareApplication sets (Fusion).
QIcon icon(QStyle::StandardPixmap pixmap) {
    return qApp->style()->standardIcon(pixmap);
}
} // namespace

// The builders run in this order because buildPages adds its page stack to the layout that
// buildRibbon gives the central widget, and FormCreate, called last, uses widgets from all three
// builders.
TMF::TMF(Env &env, TDM &dm, QWidget *parent)
    : QMainWindow(parent), log(env.programDir, env.clock), m_env(env), m_dm(dm) {
    setObjectName(QStringLiteral("MF"));
    setWindowTitle(QStringLiteral("Valdor. 2-ТП (отходы) (ФККО-2016)"));
    // The window's log and the data module's log both start switched off; nothing in this
    // constructor switches them on.
    log.enabled = false;
    m_dm.log.enabled = false;
    // The setting that frees the class of any own-list entry is not offered yet: off.
    m_dm.attachOwnListRules([this] { return CurrentOrgId; }, [] { return false; });
    buildRibbon();
    buildPages();
    buildStatusBar();
    // Both start disabled; loadYear disables the Excel export again each time a year is loaded.
    sRB_exportToExcel->setEnabled(false);
    actUpdate->setEnabled(false);
    // Centring moves the top-left corner by the difference of the two centres. On a 1920×1040
    // available area, the centres are (959, 519) and (702, 413), so the window lands at (257,
    // 106).
    resize(1406, 827);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

TMF::~TMF() = default;

void TMF::buildRibbon() {
    // The central widget has a vertical layout without margins or spacing: the ribbon goes on top
    // and buildPages later appends the page stack under it.
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    PopupMainMenu = new QMenu(this);
    PopupMainMenu->setObjectName(QStringLiteral("PopupMainMenu"));
    // The menu actions call the same handlers as the buttons on the "Сервис" tab, so both ways
    // behave alike.
    actSettings = PopupMainMenu->addAction(QStringLiteral("Настройки"), this, &TMF::sB_SettingsClick);
    actUpdate = PopupMainMenu->addAction(QStringLiteral("Обновление"), this, &TMF::sB_UpdateProgramClick);
    actAbout = PopupMainMenu->addAction(QStringLiteral("О программе"), this, &TMF::sB_AboutClick);
    actHelp = PopupMainMenu->addAction(QStringLiteral("Справка"), this, &TMF::sB_HelpClick);
    PopupMainMenu->addSeparator();
    // "Выход" goes through close(), so it meets the same confirmation in closeEvent as closing the
    // window.
    actExit = PopupMainMenu->addAction(QStringLiteral("Выход"), this, &QWidget::close);

    sMenu = new Ribbon;
    sMenu->setObjectName(QStringLiteral("sMenu"));
    layout->addWidget(sMenu);
    // The menu tab is added before every page tab. sMenuChange relies on this order when it maps a
    // tab to page tab − 1, so a new tab must keep the tabs and the pages in step.
    sMenu->addMenuTab(QStringLiteral("Valdor 2-ТП (отходы)   "), PopupMainMenu);

    // The helper writes the created button through a reference to the member pointer. The handlers
    // table further down reads those pointers, so it must stay after every call to this helper.
    auto button = [](RibbonGroup *g, QToolButton *&member, const char *name, const QString &caption,
                     const QString &hint, QStyle::StandardPixmap pixmap) {
        member = g->addButton(QLatin1String(name), caption, hint, icon(pixmap));
    };

    const int tOrg = sMenu->addTab(QStringLiteral("Организация"));
    RibbonGroup *g = sMenu->addGroup(tOrg, QStringLiteral("Организация"));
    button(g, sRB_orgControl, "sRB_orgControl", QStringLiteral("Менеджер организаций"),
           QStringLiteral("Выбрать, добавить или удалить организацию"), QStyle::SP_DirHomeIcon);
    g = sMenu->addGroup(tOrg, QStringLiteral("Редактирование"));
    button(g, sBB_Edit, "sBB_Edit", QStringLiteral("Изменить"),
           QStringLiteral("Изменить реквизиты организации"), QStyle::SP_FileDialogDetailedView);

    const int tYear = sMenu->addTab(QStringLiteral("Отчетный период"));
    g = sMenu->addGroup(tYear, QStringLiteral("Управление отчетными периодами"));
    button(g, b_addYear, "b_addYear", QStringLiteral("Добавить\r\nгод"),
           QStringLiteral("Добавить отчетный год"), QStyle::SP_FileDialogNewFolder);
    button(g, b_delYear, "b_delYear", QStringLiteral("Удалить\r\nгод"),
           QStringLiteral("Удалить отчетный год со всеми его данными"), QStyle::SP_TrashIcon);
    button(g, sB_changeYear, "sB_changeYear", QStringLiteral("Установить год"),
           QStringLiteral("Выбрать текущий отчетный год"), QStyle::SP_FileDialogContentsView);
    g = sMenu->addGroup(tYear, QStringLiteral("Редактирование"));
    button(g, sBB_YearEdit, "sBB_YearEdit", QStringLiteral("Изменить"),
           QStringLiteral("Изменить реквизиты отчетного года"), QStyle::SP_FileDialogDetailedView);

    const int tQuarters = sMenu->addTab(QStringLiteral("Импорт из квартальных"));
    g = sMenu->addGroup(tQuarters, QStringLiteral("Таблица 2-ТП"));
    button(g, sSB_MakeTable2TP, "sSB_MakeTable2TP", QStringLiteral("Сформировать таблицу"),
           QStringLiteral("Рассчитать годовые выбросы на основе квартальных значений"),
           QStyle::SP_BrowserReload);
    g = sMenu->addGroup(tQuarters, QStringLiteral("Импорт"));
    button(g, sRB_ImportFromXML, "sRB_ImportFromXML", QStringLiteral("Импортировать из XML"),
           QStringLiteral("Импортировать квартальные данные из XML"), QStyle::SP_DialogOpenButton);
    // XML import starts disabled, and loadYear disables it again for every year it loads.
    sRB_ImportFromXML->setEnabled(false);
    auto *quarterBox = new QGroupBox(QStringLiteral("Квартал"));
    quarterBox->setObjectName(QStringLiteral("quarterBox"));
    auto *qLayout = new QHBoxLayout(quarterBox);
    qLayout->setContentsMargins(6, 4, 6, 4);
    qLayout->setSpacing(2);
    // The button ids are the quarter numbers 1–4, and idClicked passes that number straight to
    // sSB_Q1Click. Exclusivity keeps exactly one quarter button checked.
    quarterGroup = new QButtonGroup(this);
    quarterGroup->setExclusive(true);
    for (int q = 0; q < 4; ++q) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("sSB_Q%1").arg(q + 1));
        b->setText(QString::number(q + 1));
        b->setCheckable(true);
        b->setFixedSize(30, 30);
        b->setToolTip(QStringLiteral("Квартал %1").arg(q + 1));
        b->setAccessibleName(QStringLiteral("Квартал %1").arg(q + 1));
        qLayout->addWidget(b);
        quarterGroup->addButton(b, q + 1);
        sSB_Q[q] = b;
    }
    // Quarter 1 is checked before any year is loaded, so the buttons show a quarter from the
    // start.
    sSB_Q[0]->setChecked(true);
    connect(quarterGroup, &QButtonGroup::idClicked, this, &TMF::sSB_Q1Click);
    g->addWidget(quarterBox);
    g = sMenu->addGroup(tQuarters, QStringLiteral("Управление отходами"));
    button(g, sSB_addGarbageQ, "sSB_addGarbageQ", QStringLiteral("Добавить отход"),
           QStringLiteral("Добавить вещество в таблицу отходов"), QStyle::SP_FileIcon);
    button(g, sSB_delGarbageQ, "sSB_delGarbageQ", QStringLiteral("Удалить отход"),
           QStringLiteral("Удалить выбранное вещество из талблицы отходов"), QStyle::SP_DialogDiscardButton);
    button(g, sSB_clearTableQ, "sSB_clearTableQ", QStringLiteral("Очистить таблицу"),
           QStringLiteral("Удалить все отходы квартала"), QStyle::SP_DialogResetButton);

    const int tForm = sMenu->addTab(QStringLiteral("Форма 2-ТП (отходы)"));
    g = sMenu->addGroup(tForm, QStringLiteral("Объекты захоронения"));
    auto *burial = new QWidget;
    auto *bf = new QFormLayout(burial);
    bf->setContentsMargins(4, 0, 4, 0);
    bf->setVerticalSpacing(2);
    // Each number field accepts 0 to 1e12 with the given number of decimals. Standard notation
    // rejects exponent input such as "1e3". The accessible name is the label without its colon,
    // e.g. "Занимаемая площадь, га".
    auto numberField = [&](QLineEdit *&member, const char *name, const QString &label, const QString &hint,
                           int decimals) {
        member = new QLineEdit;
        member->setObjectName(QLatin1String(name));
        member->setAlignment(Qt::AlignRight);
        member->setFixedWidth(90);
        member->setToolTip(hint);
        member->setAccessibleName(QString(label).remove(QLatin1Char(':')));
        auto *validator = new QDoubleValidator(0, 1e12, decimals, member);
        validator->setNotation(QDoubleValidator::StandardNotation);
        member->setValidator(validator);
        auto *l = new QLabel(label);
        l->setBuddy(member);
        bf->addRow(l, member);
    };
    numberField(DBNumberEditEhNumber, "DBNumberEditEhNumber", QStringLiteral("Количество объектов:"),
                QStringLiteral("Количество эксплуатируемых респондентом объектов захоронения отходов"), 0);
    numberField(DBNumberEditEhNumberNotStandart, "DBNumberEditEhNumberNotStandart",
                QStringLiteral("Не отвечающих нормативам:"),
                QStringLiteral("Количество эксплуатируемых респондентом объектов захоронения отходов, "
                               "не отвечающих нормативам"),
                0);
    numberField(DBNumberEditEhAreaOfBurial, "DBNumberEditEhAreaOfBurial",
                QStringLiteral("Занимаемая площадь, га:"),
                QStringLiteral("Площадь, занимаемая всеми эксплуатируемыми респондентом объектами"), 2);
    g->addWidget(burial);
    // Finishing an edit in any of the three fields writes all three to the current year's row in
    // DBNumberEditEhExit.
    for (QLineEdit *e : {DBNumberEditEhNumber, DBNumberEditEhNumberNotStandart, DBNumberEditEhAreaOfBurial})
        connect(e, &QLineEdit::editingFinished, this, &TMF::DBNumberEditEhExit);
    g = sMenu->addGroup(tForm, QStringLiteral("Управление отходами"));
    button(g, b_addGarbage, "b_addGarbage", QStringLiteral("Добавить отход"),
           QStringLiteral("Добавить вещество в таблицу отходов"), QStyle::SP_FileIcon);
    button(g, b_delGarbage, "b_delGarbage", QStringLiteral("Удалить отход"),
           QStringLiteral("Удалить выбранное вещество из талблицы отходов"), QStyle::SP_DialogDiscardButton);
    button(g, sSB_clearTable, "sSB_clearTable", QStringLiteral("Очистить таблицу"),
           QStringLiteral("Удалить все отходы отчетного года"), QStyle::SP_DialogResetButton);
    button(g, sSB_fillFromPrevYear, "sSB_fillFromPrevYear", QStringLiteral("Остаток с прошлого года"),
           QStringLiteral("Перенести данные по отходам с прошлого года."), QStyle::SP_ArrowForward);
    g = sMenu->addGroup(tForm, QStringLiteral("Экспорт"));
    button(g, sRB_exportToExcel, "sRB_exportToExcel", QStringLiteral("Сформировать отчет в Excel"),
           QStringLiteral("Сформировать отчет в Excel"), QStyle::SP_FileDialogListView);
    button(g, sB_OpenExcelDir, "sB_OpenExcelDir", QStringLiteral("Отрыть папку\r\nс отчетом"),
           QStringLiteral("Открыть папку, содержащую отчеты"), QStyle::SP_DirOpenIcon);
    button(g, sRB_exportToXML, "sRB_exportToXML", QStringLiteral("Сформировать отчет в XML"),
           QStringLiteral("Сформировать отчет в XML"), QStyle::SP_DialogSaveButton);
    g = sMenu->addGroup(tForm, QStringLiteral("Веб ресурсы"));
    button(g, sSB_openRPN, "sSB_openRPN", QStringLiteral("Веб портал РПН\r\nприема отчетности "),
           QStringLiteral("Открыть портал Росприроднадзора для приема отчетности"), QStyle::SP_DriveNetIcon);
    g = sMenu->addGroup(tForm, QStringLiteral("Управление объектами"));
    button(g, sB_editObjects, "sB_editObjects", QStringLiteral("Менеджер объектов"),
           QStringLiteral("Редактировать объекты"), QStyle::SP_DirIcon);
    button(g, sB_pickObjects, "sB_pickObjects", QStringLiteral("Выбрать объект"),
           QStringLiteral("Выбрать объекты"), QStyle::SP_DialogApplyButton);

    const int tService = sMenu->addTab(QStringLiteral("Сервис"));
    g = sMenu->addGroup(tService, QStringLiteral("Сервис"));
    button(g, sB_About, "sB_About", QStringLiteral("О программе"), QStringLiteral("Сведения о программе"),
           QStyle::SP_MessageBoxInformation);
    button(g, sB_Settings, "sB_Settings", QStringLiteral("Настройки"), QStringLiteral("Настройки программы"),
           QStyle::SP_FileDialogInfoView);
    button(g, sB_UpdateProgram, "sB_UpdateProgram", QStringLiteral("Обновление"),
           QStringLiteral("Обновить программу и справочники"), QStyle::SP_BrowserReload);
    button(g, sB_Help, "sB_Help", QStringLiteral("Справка"),
           QStringLiteral("Открыть руководство пользователя"), QStyle::SP_DialogHelpButton);
    button(g, sSB_openValdor, "sSB_openValdor", QStringLiteral("Сайт Valdor"),
           QStringLiteral("Открыть сайт программы Valdor"), QStyle::SP_DriveNetIcon);

    // Each ribbon button is tied to its handler in one table. The pointers are read when the table
    // is built, which is why it comes after every button has been created.
    const std::pair<QToolButton *, void (TMF::*)()> handlers[] = {
        {sRB_orgControl, &TMF::sRB_orgControlClick},
        {sBB_Edit, &TMF::sBB_EditClick},
        {b_addYear, &TMF::b_addYearClick},
        {b_delYear, &TMF::b_delYearClick},
        {sB_changeYear, &TMF::sB_changeYearClick},
        {sBB_YearEdit, &TMF::sBB_YearEditClick},
        {sSB_MakeTable2TP, &TMF::sSB_MakeTable2TPClick},
        {sRB_ImportFromXML, &TMF::sRB_ImportFromXMLClick},
        {sSB_addGarbageQ, &TMF::sSB_addGarbageQClick},
        {sSB_delGarbageQ, &TMF::sSB_delGarbageQClick},
        {sSB_clearTableQ, &TMF::sSB_clearTableQClick},
        {b_addGarbage, &TMF::b_addGarbageClick},
        {b_delGarbage, &TMF::b_delGarbageClick},
        {sSB_clearTable, &TMF::sSB_clearTableClick},
        {sSB_fillFromPrevYear, &TMF::sSB_fillFromPrevYearClick},
        {sRB_exportToExcel, &TMF::sRB_exportToExcelClick},
        {sB_OpenExcelDir, &TMF::sB_OpenExcelDirClick},
        {sRB_exportToXML, &TMF::sRB_exportToXMLClick},
        {sSB_openRPN, &TMF::sSB_openRPNClick},
        {sB_editObjects, &TMF::sB_editObjectsClick},
        {sB_pickObjects, &TMF::sB_pickObjectsClick},
        {sB_About, &TMF::sB_AboutClick},
        {sB_Settings, &TMF::sB_SettingsClick},
        {sB_UpdateProgram, &TMF::sB_UpdateProgramClick},
        {sB_Help, &TMF::sB_HelpClick},
        {sSB_openValdor, &TMF::sSB_openValdorClick},
    };
    for (const auto &[b, handler] : handlers)
        connect(b, &QToolButton::clicked, this, handler);
    // Choosing a ribbon tab switches the page shown below it (see sMenuChange).
    connect(sMenu, &Ribbon::currentChanged, this, &TMF::sMenuChange);
}

void TMF::buildPages() {
    // The order of addWidget calls on this stack fixes the page indexes: 0 organization, 1 year, 2
    // quarterly table, 3 yearly form, 4 empty.
    sCentralArea = new QStackedWidget;
    sCentralArea->setObjectName(QStringLiteral("sCentralArea"));
    // The pages show requisites read-only: they must not look like fields waiting for input.
    sCentralArea->setStyleSheet(QStringLiteral(
        "QLineEdit[readOnly=\"true\"] { background: #f3f5f7; border: 1px solid #d4d8dd; border-radius: 2px;"
        " padding: 2px 4px; color: #111827; }"));
    centralWidget()->layout()->addWidget(sCentralArea);

    // Page 0: the organization's requisites.
    auto *orgPage = new QWidget;
    orgPage->setObjectName(QStringLiteral("pageOrg"));
    orgPage->setAccessibleName(QStringLiteral("Организация"));
    auto *orgLayout = new QHBoxLayout(orgPage);
    orgLayout->setContentsMargins(16, 14, 16, 14);
    orgLayout->setSpacing(16);
    orgInfoGroup = new QGroupBox(QStringLiteral("Информация по организации"));
    auto *f = formfields::newForm(orgInfoGroup);
    OrgNameEdit = addField(f, "OrgNameEdit", QStringLiteral("Наименование организации:"));
    OrgSNameEdit = addField(f, "OrgSNameEdit", QStringLiteral("Краткое наименование:"));
    OrgInnEdit = addField(f, "OrgInnEdit", QStringLiteral("ИНН организации:"));
    OrgKppEdit = addField(f, "OrgKppEdit", QStringLiteral("КПП организации:"));
    OrgIndexEdit = addField(f, "OrgIndexEdit", QStringLiteral("Индекс:"));
    OrgAdrEdit = addField(f, "OrgAdrEdit", QStringLiteral("Адрес (район/насел. пункт):"));
    OrgStreetEdit = addField(f, "OrgStreetEdit", QStringLiteral("Улица, № дома, корпус:"));
    OrgTelEdit = addField(f, "OrgTelEdit", QStringLiteral("Телефон:"));
    OrgDirEdit = addField(f, "OrgDirEdit", QStringLiteral("Руководитель организации:"),
                          QStringLiteral("(Фамилия, Имя, Отчество)"));
    // A combo box cannot be read-only, so it is disabled instead. Index -1 shows no scale until
    // showOrgRequisites sets one.
    OrgSizeEdit = new QComboBox;
    OrgSizeEdit->setObjectName(QStringLiteral("OrgSizeEdit"));
    OrgSizeEdit->addItems(orgScaleItems());
    OrgSizeEdit->setCurrentIndex(-1);
    OrgSizeEdit->setEnabled(false);
    formfields::addRow(f, QStringLiteral("Размер и численность"), OrgSizeEdit);
    sRegDate = addField(f, "sRegDate", QStringLiteral("Дата регистрации:"));
    sCBIndivid = new QCheckBox(QStringLiteral("Иностранное физ. лицо"));
    sCBIndivid->setObjectName(QStringLiteral("sCBIndivid"));
    sCBSepDiv = new QCheckBox(QStringLiteral("Обособленное подразделение"));
    sCBSepDiv->setObjectName(QStringLiteral("sCBSepDiv"));
    // The flags ignore the mouse, so clicks cannot change them, but they keep Tab focus so they
    // can still be reached from the keyboard.
    for (QCheckBox *c : {sCBIndivid, sCBSepDiv}) {
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFocusPolicy(Qt::TabFocus);
        f->addRow(QString(), c);
    }
    orgCodesGroup = new QGroupBox(QStringLiteral("Коды формы"));
    f = formfields::newForm(orgCodesGroup);
    EditOKPO = addField(f, "EditOKPO", QStringLiteral("Код организации по ОКПО:"));
    EditOKVED = addField(f, "EditOKVED", QStringLiteral("Код вида деятельности по ОКВЭД:"));
    EditOKATO = addField(f, "EditOKATO", QStringLiteral("Код территории по ОКАТО:"));
    EditOKTMO = addField(f, "EditOKTMO", QStringLiteral("Код территории по ОКТМО:"));
    // Kept for loading and writing back; the form never shows them.
    for (auto [member, name] : {std::pair{&EditOKONH, "EditOKONH"},
                                {&EditOKOGU, "EditOKOGU"},
                                {&EditOKOPF, "EditOKOPF"},
                                {&EditOKFS, "EditOKFS"}}) {
        *member = new QLineEdit(orgCodesGroup);
        (*member)->setObjectName(QLatin1String(name));
        (*member)->hide();
    }
    auto *orgLeft = new QVBoxLayout;
    orgLeft->addWidget(orgInfoGroup);
    orgLeft->addStretch();
    auto *orgRight = new QVBoxLayout;
    orgRight->addWidget(orgCodesGroup);
    orgRight->addStretch();
    // The two columns share the width 3:2, with the requisites on the left and the codes on the
    // right.
    orgLayout->addLayout(orgLeft, 3);
    orgLayout->addLayout(orgRight, 2);
    sCentralArea->addWidget(orgPage);

    // Page 1: the reporting years and the current year's requisites.
    auto *yearPage = new QWidget;
    yearPage->setObjectName(QStringLiteral("pageYear"));
    yearPage->setAccessibleName(QStringLiteral("Отчетный период"));
    auto *yearLayout = new QHBoxLayout(yearPage);
    yearLayout->setContentsMargins(16, 14, 16, 14);
    yearLayout->setSpacing(16);
    auto *yearListPanel = new QGroupBox(QStringLiteral("Год отчетности"));
    yearListPanel->setObjectName(QStringLiteral("yearListPanel"));
    // The panel, the list and the list's viewport all feed eventFilter, which turns presses on
    // them into a request to choose a year instead of a change of selection.
    yearListPanel->installEventFilter(this);
    auto *yl = new QVBoxLayout(yearListPanel);
    DBLookupListOrgYears = new QListView;
    DBLookupListOrgYears->setObjectName(QStringLiteral("DBLookupListOrgYears"));
    DBLookupListOrgYears->setAccessibleName(QStringLiteral("Год отчетности"));
    // The list shows only the YEAR column of DataSetOrgYears through the proxy, one row per year
    // of the current organization.
    auto *yearTexts = new ColumnProxy(QStringLiteral("YEAR"), this);
    yearTexts->setSourceModel(m_dm.DataSetOrgYears);
    DBLookupListOrgYears->setModel(yearTexts);
    DBLookupListOrgYears->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBLookupListOrgYears->setFixedWidth(140);
    DBLookupListOrgYears->setStyleSheet(QStringLiteral("QListView::item { padding: 3px 6px; }"));
    DBLookupListOrgYears->viewport()->installEventFilter(this);
    DBLookupListOrgYears->installEventFilter(this);
    yl->addWidget(DBLookupListOrgYears);
    yearLayout->addWidget(yearListPanel);
    // The list never moves its own highlight. It follows the data set's current row, mapped
    // through the proxy, so it always marks the year the data set is on.
    connect(m_dm.DataSetOrgYears, &MemTable::currentChanged, this, [this, yearTexts](int row) {
        DBLookupListOrgYears->setCurrentIndex(yearTexts->indexOfRow(row));
    });

    yearInfoGroup = new QGroupBox(QStringLiteral("Информация по организации"));
    f = formfields::newForm(yearInfoGroup);
    OrgYearNameEdit = addField(f, "OrgYearNameEdit", QStringLiteral("Наименование организации:"));
    OrgYearSNameEdit = addField(f, "OrgYearSNameEdit", QStringLiteral("Краткое наименование:"));
    OrgYearInnEdit = addField(f, "OrgYearInnEdit", QStringLiteral("ИНН организации:"));
    OrgYearKppEdit = addField(f, "OrgYearKppEdit", QStringLiteral("КПП организации:"));
    OrgYearIndexEdit = addField(f, "OrgYearIndexEdit", QStringLiteral("Индекс:"));
    OrgYearAdrEdit = addField(f, "OrgYearAdrEdit", QStringLiteral("Адрес:"));
    OrgYearStreetEdit = addField(f, "OrgYearStreetEdit", QStringLiteral("Улица, № дома, корпус:"));
    OrgYearTelEdit = addField(f, "OrgYearTelEdit", QStringLiteral("Телефон:"));
    OrgYearDirEdit = addField(f, "OrgYearDirEdit", QStringLiteral("Руководитель организации:"),
                              QStringLiteral("(Фамилия, Имя, Отчество)"));
    OrgYearDocIdEdit = addField(f, "OrgYearDocIdEdit", QStringLiteral("Электронный ид. отчета:"));
    OrgYearRpnEdit = addField(f, "OrgYearRpnEdit", QStringLiteral("Орган РПН:"));
    yearCodesGroup = new QGroupBox(QStringLiteral("Коды формы"));
    f = formfields::newForm(yearCodesGroup);
    EditYearOKPO = addField(f, "EditYearOKPO", QStringLiteral("Код организации по ОКПО:"));
    EditYearOKVED = addField(f, "EditYearOKVED", QStringLiteral("Код вида деятельности по ОКВЭД:"));
    EditYearOKATO = addField(f, "EditYearOKATO", QStringLiteral("Код территории по ОКАТО:"));
    EditYearOKTMO = addField(f, "EditYearOKTMO", QStringLiteral("Код территории по ОКТМО:"));
    // These year codes are built like the hidden organization codes: children of the group, never
    // placed in its layout, and filled and cleared together with the visible ones.
    for (auto [member, name] : {std::pair{&EditYearOKONH, "EditYearOKONH"},
                                {&EditYearOKOGU, "EditYearOKOGU"},
                                {&EditYearOKOPF, "EditYearOKOPF"},
                                {&EditYearOKFS, "EditYearOKFS"}}) {
        *member = new QLineEdit(yearCodesGroup);
        (*member)->setObjectName(QLatin1String(name));
        (*member)->hide();
    }
    yearCompilerGroup = new QGroupBox(QStringLiteral("Должностное лицо"));
    f = formfields::newForm(yearCompilerGroup);
    EditCompilPost = addField(f, "EditCompilPost", QStringLiteral("Должность:"));
    EditCompilName = addField(f, "EditCompilName", QStringLiteral("ФИО:"));
    EditCompilPhone = addField(f, "EditCompilPhone", QStringLiteral("Номер телефона:"));
    sYearDocDate = addField(f, "sYearDocDate", QStringLiteral("Дата заполнения:"));
    auto *yearLeft = new QVBoxLayout;
    yearLeft->addWidget(yearInfoGroup);
    yearLeft->addStretch();
    auto *yearRight = new QVBoxLayout;
    yearRight->addWidget(yearCodesGroup);
    yearRight->addWidget(yearCompilerGroup);
    yearRight->addStretch();
    yearLayout->addLayout(yearLeft, 3);
    yearLayout->addLayout(yearRight, 2);
    sCentralArea->addWidget(yearPage);

    // Pages 2 and 3: the quarterly and yearly tables.
    DBGridEh2TPQuarters = new QTableView;
    DBGridEh2TPQuarters->setObjectName(QStringLiteral("DBGridEh2TPQuarters"));
    DBGridEh2TPQuarters->setAccessibleName(QStringLiteral("Квартальные отчеты"));
    DBGridEh2TPQuarters->setModel(m_dm.MemTableEh2TPQ);
    sCentralArea->addWidget(DBGridEh2TPQuarters);
    // The quarterly table is view-only; it cannot be edited in place.
    DBGridEh2TPQuarters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2TPQuarters->verticalHeader()->setDefaultSectionSize(22);
    DBGridEh2TP = new DataGrid;
    DBGridEh2TP->setObjectName(QStringLiteral("DBGridEh2TP"));
    DBGridEh2TP->setAccessibleName(QStringLiteral("Форма 2-ТП"));
    sCentralArea->addWidget(DBGridEh2TP);
    // YearGrid gets getters rather than values, so it reads the current organization, year, object
    // and name whenever it needs them. The last callback reopens the single-object view (5) for
    // the current object.
    yearGrid = new YearGrid(m_env, m_dm, DBGridEh2TP,
                            {[this] { return CurrentOrgId; }, [this] { return CurrentYearId; },
                             [this] { return CurrentObjectId; }, [this] { return OrgNameEdit->text(); },
                             [this] { openYearTable(5, CurrentObjectId); }},
                            this);
    // The empty page has index 4, the page that sMenuChange shows for the fifth page tab,
    // "Сервис".
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("pageEmpty"));
    sCentralArea->addWidget(empty);
}

void TMF::buildStatusBar() {
    auto *bar = statusBar();
    bar->setObjectName(QStringLiteral("sStatusBar1"));
    bar->setSizeGripEnabled(true);
    sL_currentYearTitle = new QLabel(QStringLiteral("Текущий год: "));
    sL_currentYear = new QLabel;
    sL_currentYear->setObjectName(QStringLiteral("sL_currentYear"));
    sL_currentYear->setStyleSheet(QStringLiteral("font-weight: bold;"));
    sL_currentYear->setAccessibleName(QStringLiteral("Текущий год"));
    statusPanel0 = new QLabel;
    statusPanel0->setMinimumWidth(110);
    statusPanel1 = new QLabel;
    statusPanel1->setObjectName(QStringLiteral("statusPanel1"));
    statusPanel1->setMinimumWidth(50);
    bar->addWidget(sL_currentYearTitle);
    bar->addWidget(sL_currentYear);
    bar->addWidget(statusPanel0);
    // The stretch factor 1 gives statusPanel1 all the width left over, so long messages set
    // through setStatusText have room.
    bar->addWidget(statusPanel1, 1);
}

void TMF::FormCreate() {
    // Requisites are shown read-only: the fields are read-only (not disabled), so the text stays
    // readable and reachable from the keyboard and by screen readers.
    sBB_Edit->setEnabled(true);
    // The burial fields stay disabled until loadYear finds a current year.
    setBurialFieldsEnabled(false);
    // Page 0 and ribbon tab 1 are set together, in line with the tab − 1 mapping in sMenuChange.
    sCentralArea->setCurrentIndex(0);
    sMenu->setCurrentIndex(1);
}

void TMF::setBurialFieldsEnabled(bool enabled) {
    for (QLineEdit *e : {DBNumberEditEhNumber, DBNumberEditEhNumberNotStandart, DBNumberEditEhAreaOfBurial})
        e->setEnabled(enabled);
}

void TMF::setStatusText(const QString &text) {
    statusPanel1->setText(text);
}

QString TMF::statusText() const {
    return statusPanel1->text();
}

void TMF::setOrgCaption(const QString &name) {
    setWindowTitle(QStringLiteral("Valdor Форма 2-ТП (отходы) - [") + name + QStringLiteral("]"));
}

void TMF::revealMaximized() {
    // Only the first call shows the window maximized; later calls return at once.
    if (!m_invisible) return;
    m_invisible = false;
    showMaximized();
}

void TMF::sMenuChange(int tab) {
    // Tab 0 is the menu tab and has no page, so it leaves the current page as it is. Tab n shows
    // page n − 1, e.g. tab 2 "Отчетный период" shows page 1.
    if (tab >= 1) sCentralArea->setCurrentIndex(tab - 1);
}

void TMF::doFirstShow() {
    log.Write(QStringLiteral(">TMF::doFirstShow"));
    // Without an organization manager there is nothing to show first. With one, its dialog runs
    // modally only while its FirstShowPending flag is set.
    if (!m_manager) return;
    if (m_manager->FirstShowPending) m_manager->exec();
    log.Write(QStringLiteral("<TMF::doFirstShow"));
}

void TMF::closeEvent(QCloseEvent *event) {
    // Anything but Ok keeps the window open. After Ok, the organization manager is closed before
    // the window accepts its own close.
    if (m_env.message(this, QStringLiteral("Завершить работу программы?"), QStringLiteral("Сообщение"),
                      QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        event->ignore();
        return;
    }
    if (m_manager) m_manager->close();
    event->accept();
}

bool TMF::eventFilter(QObject *watched, QEvent *event) {
    // The year list only shows the selection; pressing it asks for another year.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // Presses on the viewport are always swallowed, so the selection never moves by mouse.
        // They lead to the year choice only while sB_changeYear is enabled, which loadYear allows
        // with more than one year.
        if (watched == DBLookupListOrgYears->viewport()) {
            if (sB_changeYear->isEnabled()) sB_changeYearClick();
            return true;
        }
        // The panel is matched by its object name because it has no member pointer. A press on it
        // asks for the year choice without checking the button.
        if (watched->objectName() == QLatin1String("yearListPanel")) {
            sB_changeYearClick();
            return true;
        }
    }
    if (watched == DBLookupListOrgYears && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return, Enter and Space ask for another year, like a mouse press. Every key but Tab and
        // Backtab is swallowed, so focus can still leave the list.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (sB_changeYear->isEnabled()) sB_changeYearClick();
            return true;
        }
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
            return true; // arrows would move the highlight without changing the year
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Selection -------------------------------------------------------------------------------

void TMF::loadOrg() {
    MemTable *org = m_dm.DataSetOrg;
    // A record is taken only when DataSetOrg is open, positioned and has an id. The garbage data
    // set is then reopened with that organization as its parameter.
    if (org->isOpen() && org->recNo() >= 0 && !org->value(QStringLiteral("_ID_ORG")).isNull()) {
        CurrentOrgId = org->value(QStringLiteral("_ID_ORG")).toInt();
        m_dm.DataSetGarb->close();
        m_dm.DataSetGarb->setParams({CurrentOrgId});
        m_dm.DataSetGarb->open();
    }
    // With an organization, its requisites are shown and the year is dropped. No year becomes
    // current here; only a later loadYear picks one.
    if (CurrentOrgId != -1) {
        m_dm.DataSetOrgYears->close();
        m_dm.MemTableEh2TPQ->close();
        showOrgRequisites();
        forgetYear();
        return;
    }
    // Without an organization, the burial fields are disabled and no year is current.
    setBurialFieldsEnabled(false);
    CurrentYearId = -1;
}

void TMF::showOrgRequisites() {
    // Nothing is shown while no organization is current, so the fields keep their previous text.
    if (CurrentOrgId == -1) return;
    const MemTable *org = m_dm.DataSetOrg;
    auto v = [org](const char *field) { return text(org->value(QLatin1String(field))); };
    put(OrgNameEdit, v("NAME"));
    put(OrgSNameEdit, v("SNAME"));
    put(OrgInnEdit, v("INN"));
    put(OrgKppEdit, v("KPP"));
    put(OrgIndexEdit, v("ADDJ_INDEX"));
    put(OrgAdrEdit, v("ADDRESS"));
    put(OrgStreetEdit, v("ADDJ_STREET"));
    put(OrgTelEdit, v("PHONENUMBER"));
    put(OrgDirEdit, v("DIRECTOR"));
    const QVariant scale = org->value(QStringLiteral("ORG_SCALE"));
    OrgSizeEdit->setCurrentIndex(scale.isNull() ? -1 : scale.toInt());
    sRegDate->setText(dateText(org->value(QStringLiteral("REG_DATE"))));
    sCBIndivid->setChecked(org->value(QStringLiteral("FINDIVID")).toInt() != 0);
    sCBSepDiv->setChecked(org->value(QStringLiteral("SEP_DIV")).toInt() != 0);
    // The year page shows the organization's own name, short name, INN and KPP; only the other
    // year requisites come from the year's row.
    put(OrgYearNameEdit, v("NAME"));
    put(OrgYearSNameEdit, v("SNAME"));
    put(OrgYearInnEdit, v("INN"));
    put(OrgYearKppEdit, v("KPP"));
}

void TMF::showOrgCodes() {
    if (CurrentOrgId == -1) return;
    const MemTable *org = m_dm.DataSetOrg;
    // All eight codes are filled, including the four hidden ones, so writing them back sees the
    // stored values.
    const std::pair<QLineEdit *, const char *> codes[] = {
        {EditOKPO, "OKPO"},   {EditOKVED, "OKVED"}, {EditOKONH, "OKONH"}, {EditOKATO, "OKATO"},
        {EditOKTMO, "OKTMO"}, {EditOKOGU, "OKOGU"}, {EditOKOPF, "OKOPF"}, {EditOKFS, "OKFS"}};
    for (const auto &[edit, field] : codes)
        put(edit, text(org->value(QLatin1String(field))));
}

void TMF::openOrgYears() {
    m_dm.DataSetOrgYears->close();
    // The years are closed first, so with no organization the data set stays closed rather than
    // showing another organization's years.
    if (CurrentOrgId == -1) return;
    // Years come in ascending order, so first() means the earliest year. For 2019, 2020 and 2021 a
    // missing key falls back to 2019.
    m_dm.DataSetOrgYears->setSelectSql(QStringLiteral("SELECT * FROM Years WHERE ID_Org=") +
                                       QString::number(CurrentOrgId) +
                                       QStringLiteral(" ORDER BY \"YEAR\" ASC"));
    m_dm.DataSetOrgYears->open();
}

void TMF::loadYear() {
    MemTable *years = m_dm.DataSetOrgYears;
    if (CurrentOrgId == -1) {
        years->close();
        return;
    }
    openOrgYears();
    // The year chosen before is kept when it still exists for this organization; otherwise the
    // first row is taken.
    if (!selectedYearKey.isValid() || !years->locate(QStringLiteral("_ID_YEAR"), selectedYearKey))
        years->first();
    selectedYearKey = years->value(QStringLiteral("_ID_YEAR"));
    // Deleting needs at least one year, while choosing needs more than one, since with a single
    // year there is nothing else to pick.
    b_delYear->setEnabled(years->recordCount() >= 1);
    sB_changeYear->setEnabled(years->recordCount() > 1);
    // A null or invalid key, as when the organization has no years, leaves no current year and
    // disables the burial fields.
    CurrentYearId = selectedYearKey.isNull() || !selectedYearKey.isValid() ? -1 : selectedYearKey.toInt();
    if (CurrentYearId == -1) {
        setBurialFieldsEnabled(false);
        return;
    }
    setBurialFieldsEnabled(true);
    currentYearText = text(years->value(QStringLiteral("YEAR")));
    sL_currentYear->setText(currentYearText);
    showYearRequisites();
    openYearObjects();
    // The yearly table opens in its whole-year view (0), the quarter opens with the current
    // quarter, and both exports wait for a later step.
    openYearTable(0, 0);
    OpenQuarter();
    sRB_exportToExcel->setEnabled(false);
    sRB_ImportFromXML->setEnabled(false);
}

void TMF::showYearRequisites() {
    const MemTable *years = m_dm.DataSetOrgYears;
    auto v = [years](const char *field) { return text(years->value(QLatin1String(field))); };
    const std::pair<QLineEdit *, const char *> fields[] = {{OrgYearIndexEdit, "ADDJ_INDEX"},
                                                           {OrgYearAdrEdit, "ADDRESS"},
                                                           {OrgYearStreetEdit, "ADDJ_STREET"},
                                                           {OrgYearTelEdit, "PHONENUMBER"},
                                                           {OrgYearDirEdit, "DIRECTOR"},
                                                           {OrgYearDocIdEdit, "EDOC_ID"},
                                                           {OrgYearRpnEdit, "ROSPRIR"},
                                                           {EditCompilPost, "COMPILEDFORMPOST"},
                                                           {EditCompilName, "COMPILEDFORMNAME"},
                                                           {EditCompilPhone, "COMPILERPHONE"},
                                                           {EditYearOKPO, "OKPO"},
                                                           {EditYearOKVED, "OKVED"},
                                                           {EditYearOKONH, "OKONH"},
                                                           {EditYearOKATO, "OKATO"},
                                                           {EditYearOKTMO, "OKTMO"},
                                                           {EditYearOKOGU, "OKOGU"},
                                                           {EditYearOKOPF, "OKOPF"},
                                                           {EditYearOKFS, "OKFS"}};
    for (const auto &[edit, field] : fields)
        put(edit, v(field));
    sYearDocDate->setText(dateText(years->value(QStringLiteral("DOCUMENTDATE"))));
    // The default locale sets the separator. Under the Russian default from installRussian, 12.5
    // with 2 decimals shows as "12,50". A null column leaves the field empty.
    const QLocale locale;
    auto number = [&](const char *field, int decimals) {
        const QVariant value = years->value(QLatin1String(field));
        return value.isNull() ? QString() : locale.toString(value.toDouble(), 'f', decimals);
    };
    DBNumberEditEhNumber->setText(number("NUMBEROFBURIALOBJECTS", 0));
    DBNumberEditEhNumberNotStandart->setText(number("NUMBEROFBURIALOBJECTSNOTSTD", 0));
    DBNumberEditEhAreaOfBurial->setText(number("AREAOFBURIALOBJETS", 2));
    updateBurialHighlight();
}

void TMF::updateBurialHighlight() {
    const std::optional<double> all = balance::parseQuantity(DBNumberEditEhNumber->text());
    const std::optional<double> notStd = balance::parseQuantity(DBNumberEditEhNumberNotStandart->text());
    // The highlight appears only when both counts parse and the second exceeds the first, e.g. 3
    // objects with 5 not meeting standards. If either field does not parse, there is no highlight.
    const bool over = all && notStd && *notStd > *all;
    // The state is also kept as the "exceeds" property, next to the style sheet that shows it.
    DBNumberEditEhNumberNotStandart->setProperty("exceeds", over);
    DBNumberEditEhNumberNotStandart->setStyleSheet(
        over ? QStringLiteral("QLineEdit { background: #ffe4e1; border: 1px solid #d9534f; }") : QString());
}

void TMF::DBNumberEditEhExit() {
    // The highlight is refreshed even without a year, but nothing is written then.
    updateBurialHighlight();
    if (CurrentYearId == -1) return;
    auto value = [](QLineEdit *e) {
        const QString t = e->text().trimmed();
        const std::optional<double> v = t.isEmpty() ? std::nullopt : balance::parseQuantity(t);
        // An empty or unparsable field is stored as a NULL double, not as 0, so the column stays
        // empty. The parameters follow the order of the placeholders, with the year id last.
        return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
    };
    execSql(m_dm.ConnectionData(),
            QStringLiteral("update Years set NUMBEROFBURIALOBJECTS = ?, NUMBEROFBURIALOBJECTSNOTSTD = ?, "
                           "AREAOFBURIALOBJETS = ? where \"_ID_YEAR\" = ?"),
            {value(DBNumberEditEhNumber), value(DBNumberEditEhNumberNotStandart),
             value(DBNumberEditEhAreaOfBurial), CurrentYearId});
}

void TMF::openYearObjects() {
    // The objects of the current year are reread. The id is a number put straight into the
    // statement.
    m_dm.DataSetAllObjects->close();
    m_dm.DataSetAllObjects->setSelectSql(QStringLiteral("select * from OBJECTS where \"ID_YEAR\"=") +
                                         QString::number(CurrentYearId));
    m_dm.DataSetAllObjects->open();
}

void TMF::openYearTable(int view, int objectId) {
    // View 0 is the whole year, with object 0 and no XML export. View 5 is one object, with the
    // export enabled. Any other view keeps the current object and the button state.
    if (view == 0) {
        sRB_exportToXML->setEnabled(false);
        CurrentObjectId = 0;
    } else if (view == 5) {
        sRB_exportToXML->setEnabled(true);
        CurrentObjectId = objectId;
    }
    yearGrid->open(CurrentYearId, CurrentObjectId);
}

void TMF::OpenQuarter() {
    // Both quarter data sets are closed, given the same year and quarter, and reopened, so each
    // shows only rows of that pair.
    m_dm.MemTableEh2TPQ->close();
    m_dm.MemTableEh2TPQ->setParams({CurrentYearId, CurrentQuarter});
    m_dm.DataSetObjectNV->close();
    m_dm.DataSetObjectNV->setParams({CurrentYearId, CurrentQuarter});
    m_dm.DataSetObjectNV->open();
    m_dm.MemTableEh2TPQ->open();
}

void TMF::forgetOrg() {
    // Every organization field and code is emptied, including the year page's copies of the name,
    // short name, INN and KPP.
    for (QLineEdit *e :
         {OrgNameEdit,     OrgSNameEdit,     OrgInnEdit,     OrgKppEdit,    OrgIndexEdit, OrgAdrEdit,
          OrgStreetEdit,   OrgTelEdit,       OrgDirEdit,     sRegDate,      EditOKPO,     EditOKVED,
          EditOKONH,       EditOKATO,        EditOKTMO,      EditOKOGU,     EditOKOPF,    EditOKFS,
          OrgYearNameEdit, OrgYearSNameEdit, OrgYearInnEdit, OrgYearKppEdit})
        e->clear();
    // Nothing is current, so the size and the flags show nothing either.
    OrgSizeEdit->setCurrentIndex(-1);
    sCBIndivid->setChecked(false);
    sCBSepDiv->setChecked(false);
    // The organization is dropped before forgetYear, which clears the year-level state in its
    // turn.
    CurrentOrgId = -1;
    forgetYear();
}

void TMF::forgetYear() {
    // Closing the years also closes what the list shows. Both the yearly and the quarterly tables
    // close, so no page shows rows of a dropped year.
    m_dm.DataSetOrgYears->close();
    for (QLineEdit *e : {OrgYearIndexEdit,
                         OrgYearAdrEdit,
                         OrgYearStreetEdit,
                         OrgYearTelEdit,
                         OrgYearDirEdit,
                         OrgYearDocIdEdit,
                         OrgYearRpnEdit,
                         EditCompilPost,
                         EditCompilName,
                         EditCompilPhone,
                         sYearDocDate,
                         EditYearOKPO,
                         EditYearOKVED,
                         EditYearOKONH,
                         EditYearOKATO,
                         EditYearOKTMO,
                         EditYearOKOGU,
                         EditYearOKOPF,
                         EditYearOKFS,
                         DBNumberEditEhNumber,
                         DBNumberEditEhNumberNotStandart,
                         DBNumberEditEhAreaOfBurial})
        e->clear();
    m_dm.MemTableEh2TP->close();
    m_dm.MemTableEh2TPQ->close();
    CurrentYearId = -1;
    // The status bar must not name a year that is no longer current.
    sL_currentYear->clear();
    currentYearText.clear();
}

// ---- Commands ----------------------------------------------------------------------------------

void TMF::warn(const QString &message) {
    m_env.message(this, message, kError, QMessageBox::Warning);
}

// Each check shows its warning and returns false, so a command simply returns when nothing is
// current.
bool TMF::requireOrg() {
    if (CurrentOrgId != -1) return true;
    warn(kNoOrg);
    return false;
}

bool TMF::requireYear() {
    if (CurrentYearId != -1) return true;
    warn(kNoYear);
    return false;
}

void TMF::sRB_orgControlClick() {
    // The manager is shown modally each time; without one the button does nothing.
    if (m_manager) m_manager->exec();
}

void TMF::sBB_EditClick() {
    if (!requireOrg()) return;
    TFormOrg dialog(m_env, m_dm, *this, this);
    if (dialog.exec() != QDialog::Accepted) return;
    MemTable *org = m_dm.DataSetOrg;
    // After the dialog is accepted, DataSetOrg is reopened so it rereads the edited row. locate
    // then moves back to the current organization before the pages are refilled.
    org->close();
    org->open();
    if (org->locate(QStringLiteral("_ID_ORG"), CurrentOrgId)) {
        showOrgRequisites();
        showOrgCodes();
    }
    // The caption takes the name from wherever DataSetOrg is positioned.
    setOrgCaption(text(org->value(QStringLiteral("NAME"))));
}

void TMF::b_addYearClick() {
    if (requireOrg() && m_addYear) m_addYear->exec();
}

void TMF::b_delYearClick() {
    if (!requireOrg() || !requireYear() || !m_deleteYear) return;
    // prepare runs before every exec, so the dialog reflects the current organization and year
    // each time it opens.
    m_deleteYear->prepare();
    m_deleteYear->exec();
}

void TMF::sB_changeYearClick() {
    if (!requireOrg() || !requireYear() || !m_chooseYear) return;
    m_chooseYear->prepare();
    m_chooseYear->exec();
}

void TMF::sBB_YearEditClick() {
    if (!requireOrg() || !requireYear()) return;
    TFormOrgYear dialog(m_env, m_dm, *this, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The years are reopened to reread the edited row, and the requisites are shown again only
    // when the current year is found.
    openOrgYears();
    if (m_dm.DataSetOrgYears->locate(QStringLiteral("_ID_YEAR"), CurrentYearId)) showYearRequisites();
}

void TMF::sSB_MakeTable2TPClick() {
    requireYear();
}

void TMF::sRB_ImportFromXMLClick() {
    requireYear();
}

void TMF::sSB_addGarbageQClick() {
    requireYear();
}

void TMF::sSB_delGarbageQClick() {
    requireYear();
}

void TMF::sSB_clearTableQClick() {
    requireYear();
}

// The yearly table's garbage commands live in YearGrid, which reads the current ids through the
// getters given in buildPages.
void TMF::b_addGarbageClick() {
    yearGrid->b_addGarbageClick();
}

void TMF::b_delGarbageClick() {
    yearGrid->b_delGarbageClick();
}

void TMF::sSB_clearTableClick() {
    yearGrid->sSB_clearTableClick();
}

void TMF::sSB_fillFromPrevYearClick() {
    requireYear();
}

void TMF::sRB_exportToExcelClick() {
    if (!requireYear()) return;
    // Object 0 means the whole-year view (see openYearTable), which this command refuses with a
    // box.
    if (CurrentObjectId == 0)
        m_env.message(
            this, QStringLiteral("Нельзя выгрузить отчет по всей организации. Выберите конкретный объект."),
            kError, QMessageBox::Critical);
}

void TMF::sB_OpenExcelDirClick() {
    requireYear();
}

void TMF::sRB_exportToXMLClick() {
    if (!requireYear()) return;
    if (CurrentObjectId == 0)
        m_env.message(
            this, QStringLiteral("Нельзя выгрузить отчет по всей организации. Выберите конкретный объект."),
            kError, QMessageBox::Critical);
}

void TMF::sSB_openRPNClick() {
    // The portal address is opened through the environment's shell.
    m_env.shell->open(QLatin1String(web::kPortalUrl));
}

void TMF::sB_editObjectsClick() {
    requireYear();
}

void TMF::sB_pickObjectsClick() {
    if (!requireYear()) return;
    // The picker starts from the current object. On acceptance, its kind and key choose the table
    // view and object, e.g. kind 5 with the key of an object opens that object alone.
    TFormPickObject picker(m_dm, OrgNameEdit->text(), CurrentYearId, CurrentObjectId, this);
    if (picker.exec() == QDialog::Accepted) openYearTable(picker.result.kind, picker.result.key);
}

void TMF::sB_AboutClick() {
    TFormAbout about(m_env, ProductVersion, ReferenceDataVersion, this);
    about.exec();
}

void TMF::sB_SettingsClick() {}

void TMF::sB_UpdateProgramClick() {}

void TMF::sB_HelpClick() {
    // The manual is looked for in the program folder. When it is missing, the box says so and
    // nothing is opened.
    const QString manual = m_env.path(QStringLiteral("Руководство по Valdor-2ТП (отходы).pdf"));
    if (!QFile::exists(manual)) {
        m_env.message(this, QStringLiteral("Файл справки не найден."), kError, QMessageBox::Critical);
        return;
    }
    // Only when no program is associated with the file is the reader dialog shown. Other shell
    // results end the command silently.
    if (m_env.shell->open(manual, true) == Shell::Result::NoAssociation) {
        TFormGetReader reader(m_env, this);
        reader.exec();
    }
}

void TMF::sSB_openValdorClick() {
    m_env.shell->open(QLatin1String(web::kProductUrl));
}

void TMF::sSB_Q1Click(int quarter) {
    // With no year, the press is undone by re-checking the current quarter's button. Quarter 2,
    // for example, is sSB_Q[1], since the array starts at quarter 1.
    if (CurrentYearId == -1) {
        warn(kNoYear);
        sSB_Q[CurrentQuarter - 1]->setChecked(true); // the pressed button must not claim another quarter
        return;
    }
    // Pressing the current quarter again reopens nothing.
    if (quarter == CurrentQuarter) return;
    MemTable *q = m_dm.MemTableEh2TPQ;
    // A row still being edited is posted before the quarter changes, so its edit is not lost when
    // OpenQuarter reopens the table for the new quarter.
    if (q->state() == MemTable::State::Edit) q->post();
    CurrentQuarter = quarter;
    OpenQuarter();
}
