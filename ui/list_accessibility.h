#ifndef DOMAINSAMMLER_UI_LIST_ACCESSIBILITY_H_
#define DOMAINSAMMLER_UI_LIST_ACCESSIBILITY_H_

#include <QString>

class QAccessibleInterface;
class QObject;
class UniformListView;

// Gives a UniformListView to assistive technology as a list whose rows are
// list items named by their text. A row's object is made only when it is
// asked for, so ten million rows cost nothing until they are read. For
// QAccessible::installFactory().
QAccessibleInterface* UniformListAccessibleFactory(const QString& class_name,
                                                   QObject* object);

// Drops the row objects made for `view`, once its rows have changed.
void ForgetAccessibleRows(UniformListView* view);

#endif  // DOMAINSAMMLER_UI_LIST_ACCESSIBILITY_H_
