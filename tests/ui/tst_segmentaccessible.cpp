// The segmented control as assistive technology sees it, through Qt's accessibility interfaces: a page tab list
// whose page tabs are named by the labels, the chosen one selected, pressed to choose, and disabled with the control.
#include "ui/LauncherAccessibility.h"
#include "ui/SegmentedControl.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

namespace {

const QStringList tags{QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("ru")};
const QStringList labels{QStringLiteral("English"), QStringLiteral("Türkçe"), QStringLiteral("Русский")};

QAccessibleInterface *segment(SegmentedControl &control, int index)
{
    return QAccessible::queryAccessibleInterface(&control)->child(index);
}

QStringList selectedNames(SegmentedControl &control)
{
    QStringList names;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&control);
    for (int index = 0; index < list->childCount(); ++index) {
        if (list->child(index)->state().selected)
            names.append(list->child(index)->text(QAccessible::Name));
    }
    return names;
}

} // namespace

class TestSegmentAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LauncherAccessibility::install(); }

    void segmentsArePageTabsNamedByTheirLabels()
    {
        SegmentedControl control(tags);
        control.setLabels(labels);
        control.setAccessibleName(QStringLiteral("Display language"));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&control);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Display language"));
        QCOMPARE(list->childCount(), 3);
        for (int index = 0; index < 3; ++index) {
            QAccessibleInterface *tab = list->child(index);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), labels.at(index));
            QCOMPARE(tab->parent(), list);
            QCOMPARE(list->indexOfChild(tab), index);
            // The same interface each time: a screen reader keeps hold of it.
            QCOMPARE(list->child(index), tab);
        }
        QVERIFY(!list->child(3));
    }

    void labelsFollowTranslation()
    {
        SegmentedControl control({QStringLiteral("signIn"), QStringLiteral("register")});
        control.setLabels({QStringLiteral("Giriş yap"), QStringLiteral("Hesap oluştur")});
        QCOMPARE(segment(control, 1)->text(QAccessible::Name), QStringLiteral("Hesap oluştur"));
        control.setLabels({QStringLiteral("Sign in"), QStringLiteral("Create account")});
        QCOMPARE(segment(control, 1)->text(QAccessible::Name), QStringLiteral("Create account"));
    }

    void theChosenSegmentIsSelected_data()
    {
        QTest::addColumn<int>("index");
        for (int index = 0; index < 3; ++index)
            QTest::addRow("%s", qPrintable(labels.at(index))) << index;
    }

    void theChosenSegmentIsSelected()
    {
        QFETCH(int, index);
        SegmentedControl control(tags);
        control.setLabels(labels);
        control.setSelectedIndex(index);
        QCOMPARE(selectedNames(control), QStringList{labels.at(index)});
    }

    // Pressing a tab is the player's choice, signalled as a click is; pressing the chosen one changes nothing.
    void pressingATabChoosesIt_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QList<int>>("signalled");
        QTest::newRow("another segment") << 1 << 2 << QList<int>{2};
        QTest::newRow("the first") << 1 << 0 << QList<int>{0};
        QTest::newRow("the chosen one") << 1 << 1 << QList<int>{};
    }

    void pressingATabChoosesIt()
    {
        QFETCH(int, selected);
        QFETCH(int, pressed);
        QFETCH(QList<int>, signalled);
        SegmentedControl control(tags);
        control.setLabels(labels);
        control.setSelectedIndex(selected);
        QSignalSpy chosen(&control, &SegmentedControl::selectionChanged);
        QAccessibleActionInterface *action = segment(control, pressed)->actionInterface();
        QVERIFY(action);
        QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        action->doAction(QAccessibleActionInterface::pressAction());
        QList<int> indices;
        for (const QList<QVariant> &arguments : std::as_const(chosen))
            indices.append(arguments.at(0).toInt());
        QCOMPARE(indices, signalled);
        QCOMPARE(selectedNames(control), QStringList{labels.at(pressed)});
    }

    // A disabled selector (the language while signed in) says so on every tab and cannot be chosen through one.
    void aDisabledSelectorSaysSo()
    {
        QWidget parent;
        SegmentedControl control(tags, &parent);
        control.setLabels(labels);
        control.setSelectedIndex(1);
        parent.setEnabled(false);
        QSignalSpy chosen(&control, &SegmentedControl::selectionChanged);
        for (int index = 0; index < 3; ++index) {
            QAccessibleInterface *tab = segment(control, index);
            QVERIFY2(tab->state().disabled, qPrintable(labels.at(index)));
            QVERIFY(tab->actionInterface()->actionNames().isEmpty());
            tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(selectedNames(control), QStringList{labels.at(1)});
        parent.setEnabled(true);
        QVERIFY(!segment(control, 0)->state().disabled);
    }

    void tabsLieWhereTheSegmentsAreDrawn()
    {
        QWidget window;
        auto *control = new SegmentedControl(tags, &window);
        control->setLabels(labels);
        control->setGeometry(10, 20, 300, 22);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(control);
        for (int index = 0; index < 3; ++index) {
            const QRect expected(control->mapToGlobal(control->segmentRect(index).topLeft()),
                                 control->segmentRect(index).size());
            QCOMPARE(list->child(index)->rect(), expected);
            QCOMPARE(list->childAt(expected.center().x(), expected.center().y()), list->child(index));
        }
    }

    // The keyboard is on the selected segment of a focused selector.
    void theFocusedSelectorsChosenTabHasTheFocus()
    {
        QWidget window;
        auto *control = new SegmentedControl(tags, &window);
        control->setLabels(labels);
        control->setSelectedIndex(2);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(control);
        // The window gives its only control the focus when it is shown.
        control->clearFocus();
        QVERIFY(!list->focusChild());
        QVERIFY(!list->child(2)->state().focused);
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        QCOMPARE(list->focusChild(), list->child(2));
        QVERIFY(list->child(2)->state().focused);
        QVERIFY(!list->child(1)->state().focused);
    }
};

QTEST_MAIN(TestSegmentAccessible)
#include "tst_segmentaccessible.moc"
