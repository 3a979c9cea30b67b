/*
 * Works out the order in which Tab should visit the widgets under a root, and links them.
 * visualOrder() walks the tree depth first: collect() handles a widget and collectLayout() a
 * layout, calling each other and sharing one result list and one set of visited widgets. apply()
 * takes such a list, while firstField() runs the same walk over new content to find a field for
 * the focus.
 */
#include "ui/FocusChain.h"

#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QSet>
#include <QWidget>

namespace FocusChain {
namespace {

bool stopsTab(const QWidget *widget)
{
    // StrongFocus and WheelFocus contain the TabFocus bit too, hence the mask. A widget with a
    // focus proxy is left out, as focus given to it goes to the proxy.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

void collect(QWidget *widget, QWidget *root, QList<QWidget *> &order, QSet<QWidget *> &seen);

void collectLayout(QLayout *layout, QWidget *root, QList<QWidget *> &order, QSet<QWidget *> &seen)
{
    QList<QLayoutItem *> items;
    for (int index = 0; index < layout->count(); ++index)
        items.append(layout->itemAt(index));
    // A grid is read row by row, whatever order its cells were added in.
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        const auto position = [grid](QLayoutItem *item) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(item), &row, &column, &rowSpan, &columnSpan);
            return std::pair(row, column);
        };
        // Pairs compare by row, then by column: cells added as (1,0), (0,1), (0,0) are read as
        // (0,0), (0,1), (1,0).
        std::stable_sort(items.begin(), items.end(),
                         [&](QLayoutItem *a, QLayoutItem *b) { return position(a) < position(b); });
    }
    for (QLayoutItem *item : std::as_const(items)) {
        if (QWidget *child = item->widget())
            collect(child, root, order, seen);
        else if (QLayout *nested = item->layout())
            collectLayout(nested, root, order, seen);
    }
}

void collect(QWidget *widget, QWidget *root, QList<QWidget *> &order, QSet<QWidget *> &seen)
{
    // isVisibleTo(root) asks whether the widget would show if root were shown, so the order can be
    // worked out before the window appears. A hidden widget is left out together with everything
    // inside it.
    if (seen.contains(widget) || widget->isWindow() || !widget->isVisibleTo(root))
        return;
    seen.insert(widget);
    if (stopsTab(widget))
        order.append(widget);
    if (QLayout *layout = widget->layout())
        collectLayout(layout, root, order, seen);
    // Children outside any layout, such as a scroll area's content.
    for (QObject *object : widget->children()) {
        if (auto *child = qobject_cast<QWidget *>(object))
            collect(child, root, order, seen);
    }
}

} // namespace

QList<QWidget *> visualOrder(QWidget *root)
{
    QList<QWidget *> order;
    // Root counts as seen from the start, so it is not listed itself.
    QSet<QWidget *> seen{root};
    if (QLayout *layout = root->layout())
        collectLayout(layout, root, order, seen);
    // Picks up the children outside the layout; those already met through it are in the set and
    // are passed over.
    for (QObject *object : root->children()) {
        if (auto *child = qobject_cast<QWidget *>(object))
            collect(child, root, order, seen);
    }
    return order;
}

void apply(const QList<QWidget *> &order)
{
    for (qsizetype index = 1; index < order.size(); ++index)
        QWidget::setTabOrder(order.at(index - 1), order.at(index));
}

QWidget *firstField(QWidget *content)
{
    if (!content)
        return nullptr;
    const QList<QWidget *> order = visualOrder(content);
    const auto field = std::find_if(order.cbegin(), order.cend(), [](QWidget *widget) {
        return widget->isEnabled() && qobject_cast<QLineEdit *>(widget);
    });
    return field == order.cend() ? nullptr : *field;
}

} // namespace FocusChain
