#ifndef DOMAINSAMMLER_TESTS_UI_LIST_VIEW_TEST_H_
#define DOMAINSAMMLER_TESTS_UI_LIST_VIEW_TEST_H_

#include <QObject>

// The uniform list view: every row reachable by scrolling, clicks, keys.
class ListViewTest : public QObject {
  Q_OBJECT

 private slots:
  void ClicksAndKeysReachEveryRow();
};

#endif  // DOMAINSAMMLER_TESTS_UI_LIST_VIEW_TEST_H_
