#ifndef DOMAINSAMMLER_CORE_COLLECT_OPTIONS_H_
#define DOMAINSAMMLER_CORE_COLLECT_OPTIONS_H_

namespace core {

// How a collection run finds domains, and what it leaves out besides what
// the exceptions text covers.
struct CollectOptions {
  // Address mode: every address of a line gives its domain, wherever it
  // stands in the line, folded to lower case in UTF-8; the exceptions text
  // is a list of domains (separated by blanks, commas, semicolons or line
  // ends), each leaving out itself and its subdomains. Otherwise a line
  // gives the text behind its first "@", and the exceptions text leaves out
  // what it holds as a substring.
  bool addresses = false;
  // Leaves out the free-mail domains (FreeMailDomains()) and their
  // subdomains.
  bool without_free_mail = false;
  // Puts each found domain in the list as its registrable domain by the
  // Public Suffix List, so that "vertrieb.firma.de" and "mail.firma.de"
  // count as "firma.de" and "kunde.firma.co.uk" as "firma.co.uk". A domain
  // that is a public suffix itself, and a text of the default mode that is
  // no domain, stay as they are. The exceptions still judge the domain as
  // found.
  bool group = false;
};

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_COLLECT_OPTIONS_H_
