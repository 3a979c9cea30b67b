#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QMap>
#include <QPointer>

class SegmentedControl;

// A segmented control as assistive technology sees it: a list of page tabs, one for each segment, named by its
// label, the chosen one selected. Pressing a tab through the action interface chooses it as a click does.
class SegmentedControlAccessible : public QAccessibleWidget
{
public:
    explicit SegmentedControlAccessible(SegmentedControl *control);
    ~SegmentedControlAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    SegmentedControl *control() const;

private:
    // The segments' interfaces, made when first asked for and registered with Qt's cache, which hands out their
    // ids; they go with the control's own interface.
    mutable QMap<int, QAccessible::Id> m_segments;
};

// One segment of a segmented control.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SegmentAccessible(SegmentedControl *control, int index);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Guarded: Qt may keep an interface a moment longer than the widget it describes.
    QPointer<SegmentedControl> m_control;
    int m_index;
};
