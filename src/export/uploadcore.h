#pragma once
// The upload's texts: where it goes, what it sends and how the link is cut
// out of the answer. Pure functions; the client that sends is upload.h.
//
//     QByteArray body = upload::formBody(text);    // "filesave=..."
//     QString link = upload::cutLink(answer);       // "" when there is none
//     if (upload::isOpenableLink(link)) ...         // http or https only

#include <QByteArray>
#include <QString>

namespace upload {

// The endpoint built into the program. The reserved ".example" name never
// resolves: an author or a publisher points the program at a real server
// with VAXO_UPLOAD_URL.
inline constexpr char kBuiltInEndpoint[] = "https://upload.vaxo.example/vaxo/simple.py";
inline constexpr char kEndpointVariable[] = "VAXO_UPLOAD_URL";

// The endpoint for the value of VAXO_UPLOAD_URL at start-up (the whole
// address, path included): that value, trimmed, when it is set, else the
// built-in one.
QString endpointFrom(const QString &environmentValue);

// The form of one field "filesave" holding text, encoded as HTML forms do
// (application/x-www-form-urlencoded): the text's UTF-8 bytes, letters,
// digits and "*-._" as they are, blanks as "+", every other byte as %XX.
// Line ends travel as they stand.
QByteArray formBody(const QString &text);

// The link in the endpoint's answer `<a href=LINK target=...>`: the answer
// trimmed, its first eight characters dropped, cut after the first
// " target" (any case), trimmed again. Empty when the answer has eight
// characters or fewer or no " target".
QString cutLink(const QString &answer);

// Whether the link may be handed to the browser: an absolute http or https
// URL with a host that parses strictly; no blanks or control characters.
bool isOpenableLink(const QString &link);

}  // namespace upload
