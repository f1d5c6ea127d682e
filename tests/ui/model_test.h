#ifndef DOMAINSAMMLER_TESTS_UI_MODEL_TEST_H_
#define DOMAINSAMMLER_TESTS_UI_MODEL_TEST_H_

#include <QObject>

// The list model under QAbstractItemModelTester, and the title rule.
class ModelTest : public QObject {
  Q_OBJECT

 private slots:
  void ModelPassesItemModelTesterThroughChanges();
  void ModelShowsBytesAsLatin1();
  void ApplicationTitleFollowsExecutableName_data();
  void ApplicationTitleFollowsExecutableName();
};

#endif  // DOMAINSAMMLER_TESTS_UI_MODEL_TEST_H_
