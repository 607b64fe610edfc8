#pragma once
// The external-link window's reading of a page's external-link message
// ("https://ex.org/p external link cancelled -- get back to writing"), and
// the addresses it may load and hand to the browser.
//
//     externallink::address(title)                     // "https://ex.org/p"
//     externallink::webUrl("javascript:alert(1)").isValid()  // false

#include <QString>
#include <QUrl>

namespace externallink {

// The text before the first "external link" (letter case ignored), blanks
// trimmed from both ends; empty when the text holds no "external link".
QString address(const QString &title);

// The address as a URL when it is an absolute http or https address with
// a host; an invalid URL for anything else (file:, javascript:, data:,
// relative or empty addresses).
QUrl webUrl(const QString &address);

}  // namespace externallink
