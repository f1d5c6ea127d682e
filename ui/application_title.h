#ifndef DOMAINSAMMLER_UI_APPLICATION_TITLE_H_
#define DOMAINSAMMLER_UI_APPLICATION_TITLE_H_

#include <QString>

// The title of the program's task-bar entry and failure boxes: the
// executable's file name without its folder and without everything from the
// first "." on, lower case but for the first character.
QString ApplicationTitle(const QString& executable_path);

#endif  // DOMAINSAMMLER_UI_APPLICATION_TITLE_H_
