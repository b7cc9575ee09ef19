// The objects manager: adding, changing and deleting the current year's objects, and what the
// yearly table sees of it.
#include "YearTable.h"
#include "objects/EditObjectDialog.h"
#include "objects/NameDialog.h"
#include "objects/ObjectsDialog.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Seeds one organization with year 7, whose index, address, OKATO and OKTMO are set but whose
// street is not, and two objects: 3 with an address and 4 without. Each object has one 2TP row,
// and the object generator stands at 10, so the next added object gets id 11.
const QStringList kYear = {
    "insert into Organizations (\"_ID_ORG\", Name, SName) values (1, 'ООО Север', 'Север')",
    "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", ADDJ_INDEX, ADDRESS, OKATO, OKTMO) values "
    "(7, 1, 2025, 162600, 'г Череповец', '19430000000', '19730000')",
    "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS) values (3, 7, 'Цех 1', 'ул. Мира')",
    "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (4, 7, 'Цех 2')",
    "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS) values "
    "(1, 7, 3, 'Мусор', '73310001724', 4)",
    "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS) values "
    "(1, 7, 4, 'Шины', '92111001504', 3)",
    "set generator GEN_ID_OBJECT to 10",
};

class ObjectsManager : public AppFixture {
protected:
    // The databases must be connected with the seed before chooseOrg, so the selection and its
    // year table start on this organization and year.
    void SetUp() override {
        AppFixture::SetUp();
        connectDatabases(kYear);
        manager().chooseOrg();
    }
    // Runs `act` on the modal dialog that the next call opens.
    template <class Dialog> void onDialog(std::function<void(Dialog &)> act) {
        // The zero-delay timer runs the lambda only once the event loop spins inside the modal
        // dialog's exec, so onDialog must be called before the call that opens it. `act` is
        // captured by value because onDialog has returned by then, and ASSERT_NE there leaves only
        // the lambda.
        QTimer::singleShot(0, [act] {
            auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            act(*d);
        });
    }
    // Searches the whole tree for an exact text match and returns the first hit, or null when
    // nothing matches.
    QTreeWidgetItem *node(ObjectsDialog &dialog, const QString &name) {
        const QList<QTreeWidgetItem *> found =
            dialog.objectTree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Collects the object-name cell of every row the year table currently holds, in row order.
    QStringList objectNamesInTable() {
        QStringList names;
        const YearTable &table = sel().yearTable();
        for (int r = 0; r < table.count(); ++r)
            names << table.index(r, table.objectNameColumn()).data().toString();
        return names;
    }
};
} // namespace

TEST_F(ObjectsManager, OpensWithTheObjectsUnderTheRootAndNothingShown) {
    ObjectsDialog dialog(t.env, databases(), sel());
    // The tree has a single root named after the organization, with the year's objects beneath it
    // in stored order.
    ASSERT_EQ(dialog.objectTree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = dialog.objectTree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("ООО Север"));
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Цех 1"));
    EXPECT_EQ(dialog.nameEdit->text(), QString());
    EXPECT_FALSE(dialog.editObjectButton->isEnabled());
    dialog.objectTree->setCurrentItem(root->child(0));
    EXPECT_EQ(dialog.addressEdit->text(), QStringLiteral("ул. Мира"));
    EXPECT_TRUE(dialog.editObjectButton->isEnabled());
    // Going back to the root clears the detail fields that the object selection filled.
    dialog.objectTree->setCurrentItem(root);
    EXPECT_EQ(dialog.nameEdit->text(), QString());
    dialog.deleteObject(); // the root: nothing happens, nothing is asked
    EXPECT_EQ(count("select count(*) from OBJECTS"), 2);
}

TEST_F(ObjectsManager, AddedObjectIsStoredAsTypedAndSeenByTheYear) {
    ObjectsDialog dialog(t.env, databases(), sel());
    // Leading blanks and an apostrophe check that the name is stored exactly as typed, with no
    // trimming and with the quote escaped.
    const QString name = QStringLiteral("  Склад д'Арк");
    onDialog<NameDialog>([&](NameDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Выбор названия объекта"));
        d.nameEdit->setText(QStringLiteral("   "));
        EXPECT_FALSE(d.acceptButton->isEnabled()); // blanks alone are no name
        d.nameEdit->setText(name);
        d.acceptButton->click();
    });
    // Opens the NameDialog that the queued lambda fills and accepts.
    dialog.addObject();
    // Id 11 follows from the generator set to 10. The doubled quote is SQL escaping for the single
    // apostrophe.
    EXPECT_EQ(count("select count(*) from OBJECTS where \"_ID_OBJECT\" = 11 and ID_YEAR = 7 and NAME = "
                    "'  Склад д''Арк'"),
              1);
    QTreeWidgetItem *root = dialog.objectTree->topLevelItem(0);
    // The new object is appended as the root's last child and becomes the current item, which
    // fills the name field.
    EXPECT_EQ(root->child(root->childCount() - 1)->text(0), name);
    EXPECT_EQ(dialog.objectTree->currentItem()->text(0), name);
    EXPECT_EQ(dialog.nameEdit->text(), name);
    // The shared object list is reloaded as well: two seeded objects plus the new one.
    EXPECT_EQ(databases().allObjects()->recordCount(), 3);
}

TEST_F(ObjectsManager, ChangedNameReachesTheTableAndCopyFollowsTheYear) {
    ObjectsDialog dialog(t.env, databases(), sel());
    dialog.objectTree->setCurrentItem(node(dialog, QStringLiteral("Цех 1")));
    onDialog<EditObjectDialog>([](EditObjectDialog &d) {
        EXPECT_EQ(d.nameEdit->text(), QStringLiteral("Цех 1"));
        // Copying takes the name from the organization's short name. The address is built as
        // index, address and street joined by ", ".
        d.copyFromYearButton->click();
        EXPECT_EQ(d.nameEdit->text(), QStringLiteral("Север"));
        // The year has no street: the address keeps its trailing separator.
        EXPECT_EQ(d.addressEdit->text(), QStringLiteral("162600, г Череповец, "));
        EXPECT_EQ(d.okatoEdit->text(), QStringLiteral("19430000000"));
        EXPECT_EQ(d.oktmoEdit->text(), QStringLiteral("19730000"));
        d.nameEdit->setText(QStringLiteral("Цех №1"));
        d.acceptButton->click();
    });
    dialog.editObject();
    // The stored row holds the typed name together with the copied address and OKTMO.
    EXPECT_EQ(count("select count(*) from OBJECTS where \"_ID_OBJECT\" = 3 and NAME = 'Цех №1' and "
                    "ADDRESS = '162600, г Череповец, ' and OKTMO = '19730000'"),
              1);
    EXPECT_EQ(dialog.objectTree->currentItem()->text(0), QStringLiteral("Цех №1"));
    EXPECT_EQ(dialog.oktmoEdit->text(), QStringLiteral("19730000"));
    EXPECT_TRUE(objectNamesInTable().contains(QStringLiteral("Цех №1"))); // the whole-organization view
}

TEST_F(ObjectsManager, DeletingTakesTheObjectWithItsRowsAndEmptiesItsView) {
    // Narrowing the selection to object 3 leaves the year table with only that object's single 2TP
    // row.
    sel().setObject(3);
    ASSERT_EQ(sel().yearTable().count(), 1);
    ObjectsDialog dialog(t.env, databases(), sel());
    dialog.objectTree->setCurrentItem(node(dialog, QStringLiteral("Цех 1")));
    // The message boxes answer in order: Cancel for the first delete and Ok for the second.
    t.boxes.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    dialog.deleteObject();
    // The cancelled confirmation leaves both objects in place.
    EXPECT_EQ(count("select count(*) from OBJECTS"), 2);
    dialog.deleteObject();
    EXPECT_TRUE(t.boxes.shown.last().text.startsWith(
        QStringLiteral("У выбранного объекта негативного воздействия будут удалены")));
    EXPECT_EQ(count("select count(*) from OBJECTS where \"_ID_OBJECT\" = 3"), 0);
    // The deleted object's 2TP rows go with it, while the other object's row stays.
    EXPECT_EQ(count("select count(*) from \"2TP\" where ID_OBJECT = 3"), 0);
    EXPECT_EQ(count("select count(*) from \"2TP\" where ID_OBJECT = 4"), 1);
    EXPECT_EQ(node(dialog, QStringLiteral("Цех 1")), nullptr);
    // The main window showed the deleted object: it goes on with the whole organization, and the
    // next command does not take the deletion for another user's.
    EXPECT_EQ(sel().objectId(), 0);
    EXPECT_EQ(objectNamesInTable(), QStringList{QStringLiteral("Цех 2")});
    EXPECT_EQ(databases().allObjects()->recordCount(), 1);
    t.boxes.shown.clear();
    // A refresh after the deletion must raise no message box.
    press("sSB_refresh");
    EXPECT_TRUE(t.boxes.shown.isEmpty());
}

// The year's address, index and street together may be longer than an object's address holds:
// the copy never cuts it silently.
TEST_F(ObjectsManager, CopyingTooLongAnAddressSaysSoAndKeepsTheObjects) {
    // The address is 214 characters and the street is 104, so the copied text "162600, " + address
    // + ", " + street comes to 328 characters.
    const QString address = QStringLiteral("г. Череповец, ") + QStringLiteral("д").repeated(200);
    const QString street = QStringLiteral("ул. ") + QStringLiteral("м").repeated(100);
    execSql(data(), QStringLiteral("update Years set ADDRESS = ?, ADDJ_STREET = ?"), {address, street});
    sel().reloadYear();
    ObjectsDialog dialog(t.env, databases(), sel());
    dialog.objectTree->setCurrentItem(node(dialog, QStringLiteral("Цех 1")));
    // A single Ok answers the warning that the copy raises inside the edit dialog.
    t.boxes.answers = {QMessageBox::Ok};
    onDialog<EditObjectDialog>([&](EditObjectDialog &d) {
        d.copyFromYearButton->click();
        EXPECT_EQ(d.addressEdit->text(), QStringLiteral("ул. Мира")); // as it was
        EXPECT_EQ(d.oktmoEdit->text(), QStringLiteral("19730000"));   // the rest is copied
        // Cancelling means nothing is stored, so the only box shown is the warning.
        d.cancelButton->click();
    });
    dialog.editObject();
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.boxes.shown[0].text.startsWith(QStringLiteral("Адрес отчетного периода длиннее")))
        << t.boxes.shown[0].text.toStdString();
    // The warning's details carry the full composed address that would not fit.
    EXPECT_EQ(t.boxes.shown[0].details, QStringLiteral("162600, ") + address + QStringLiteral(", ") + street);
}

TEST_F(ObjectsManager, TheDialogStartsFromWhatIsStoredAndStaysOpenOnAConflict) {
    ObjectsDialog dialog(t.env, databases(), sel());
    dialog.objectTree->setCurrentItem(node(dialog, QStringLiteral("Цех 1")));
    // Another workstation renames the object after the manager showed it…
    execSql(data(), QStringLiteral("update OBJECTS set NAME = 'Цех 1а' where \"_ID_OBJECT\" = 3"));
    // Set inside the dialog callback, after the first accept, so the test can check that the
    // conflict kept the dialog open with the user's text.
    bool stayedOpen = false;
    onDialog<EditObjectDialog>([&](EditObjectDialog &d) {
        // The edit dialog reads the stored row when it opens, not the tree's older text.
        EXPECT_EQ(d.nameEdit->text(), QStringLiteral("Цех 1а"));
        // …and changes its address while the dialog is open.
        execSql(data(), QStringLiteral("update OBJECTS set ADDRESS = 'ул. Чужая' where \"_ID_OBJECT\" = 3"));
        d.addressEdit->setText(QStringLiteral("ул. Своя"));
        // The first accept finds that the stored address changed, shows the other value in a box
        // that Ok answers, and keeps the dialog open.
        d.acceptButton->click();
        stayedOpen = d.isVisible() && d.addressEdit->text() == QStringLiteral("ул. Своя");
        d.acceptButton->click(); // told, the user stores the address again
    });
    t.boxes.answers = {QMessageBox::Ok};
    dialog.editObject();
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.boxes.shown[0].text.contains(QStringLiteral("Адрес: «ул. Чужая»")))
        << t.boxes.shown[0].text.toStdString();
    EXPECT_TRUE(stayedOpen);
    // The other workstation's name survives, and only the user's address replaces the conflicting
    // one.
    EXPECT_EQ(count("select count(*) from OBJECTS where \"_ID_OBJECT\" = 3 and NAME = 'Цех 1а' and "
                    "ADDRESS = 'ул. Своя'"),
              1);
    // After the edit, the manager's fields show the stored name rather than the name the tree
    // first displayed.
    EXPECT_EQ(dialog.nameEdit->text(), QStringLiteral("Цех 1а"));
}
