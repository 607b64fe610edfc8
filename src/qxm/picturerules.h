#pragma once
// The rules of pictures, web addresses and the note anchor that the
// converter and the e-book writers share, so the book page, the HTML5
// pages and the e-books read a book alike. Every search ignores letter
// case.
//
//     picturerules::namesPicture("see Cat.PNG")                 -> true
//     picturerules::pictureFileName("cat.jpeg")                  -> true
//     picturerules::webPictureAddress("Look http://a.com/x.JPG?s=2") -> "http://a.com/x.jpg"
//     picturerules::nameOfAddress("http://a.com/p/x.jpg")        -> "x.jpg"
//     picturerules::linkTarget("http://\u4f8b\u3048.jp/a b")      -> "http://xn--r8jz45g.jp/a%20b"
//     picturerules::linkTarget("http://a.com/x).")              -> "http://a.com/x"
//     picturerules::linkTarget("http://a.com/w_(b)")             -> "http://a.com/w_(b)"
//     picturerules::linkTarget("http://a.com/q\u201d\u3002")       -> "http://a.com/q"
//     picturerules::linkTarget("http://a.com/\u202egnp.exe")      -> "http://a.com/"
//     picturerules::linkTarget("http://a.com/x>")               -> "http://a.com/x"
//     picturerules::linkTarget("http://-lead.com/")             -> "http://-lead.com/"
//     picturerules::linkTarget("HTTP"), ("http:x"), ("http://[::1"),
//                              ("http://x.com:99999"),
//                              ("http://bank.com@evil.com/"),
//                              ("http://bank.com\uff20evil.com/"),
//                              ("http://exa\u00admple.com/"),
//                              ("http://[fe80::1%25eth0]/"),
//                              ("http://127.0.0.1./"),
//                              ("http://bank.example\u2215evil.example/"),
//                              ("http://p\u0430ypal.com/") -> ""
//     picturerules::linkTarget("http://col\u00b7legi.cat/")        -> "http://xn--collegi-xma.cat/"
//     html.startsWith(picturerules::noteAnchorOpening)           a note's anchor paragraph

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <utility>

namespace picturerules {

// True when the text names a picture: it holds ".jpg", ".png" or ".gif"
// anywhere (the image-block test of the converter).
bool namesPicture(const QString &text);

// True when the file name is one of a picture (".jpg", ".jpeg", ".png",
// ".gif" at its end) and names nothing but a file of its folder.
bool pictureFileName(const QString &name);

// The patterns of pictures' file names, for a folder listing.
const QStringList &fileNamePatterns();

// The name without its first ".jpg", then its first ".jpeg", ".gif" and
// ".png": the alternative text of a web picture.
QString withoutExtensions(QString name);

// s without everything up to and including its first "/", at most
// `times` times over.
QString afterSlashes(QString s, int times);

// The web address of a ".jpg" picture in a text as the author wrote it:
// from the first "http" to the first ".jpg" after it, with "jpg" in small
// letters (whatever follows on the line is not part of it); empty when
// the text holds no such address.
QString webPictureAddress(const QString &text);

// A picture's name from its web address: up to eight leading parts cut.
QString nameOfAddress(const QString &address);

// Where the user info of an address stands, as the most any reader can
// take it to be: from after its "//" to the last "@" of its authority,
// that "@" included, where the authority ends at the first "/", "?" or
// "#" (not at a backslash, which a source writes percent-encoded) and an
// "@" is also its full-width or small form or a character reference to
// one ("&#64;"); an empty span (0, 0) without.
//     "http://u:p@x.example/q.jpg"       -> (7, 11)
//     "http://u:p\@x.example/q.jpg"       -> (7, 12)
//     "http://u:p&#64;x.example/q.jpg"   -> (7, 15)
std::pair<qsizetype, qsizetype> userInfoSpan(QStringView address);

// The address without its user info, so it names no password.
//     "http://u:p@x.example/q.jpg" -> "http://x.example/q.jpg"
QString withoutUserInfo(const QString &address);

// The text without the user info (userInfoSpan) of its web picture's
// address (from its first "http" to the first ".jpg" after it), as every
// page, contents, id and PDF shows it. Any text goes in: the converter's
// working text (its marks' tokens are no "/", "?", "#" or "@", so the
// address's authority stands where it stands as written), a heading as
// typed.
//     "See http://u:p@x.example/q.jpg" -> "See http://x.example/q.jpg"
QString withoutPictureUserInfo(const QString &text);

// The target of a link to the address (its characters as the author
// typed them, references read): an absolute http or https address that
// leads to the host its text shows. Its host is one IDNA takes (UTS #46
// as browsers read hosts: its joiners and its bidirectional rule
// checked, and the marks IDNA allows only in their context: "col\u00b7legi",
// "\u30b8\u30e7\u30f3\u30fb\u30b9\u30df\u30b9", "\u05d2\u05f3\u05d5\u05e0\u05d9";
// hyphens wherever a label has them) whose mapped form is letters,
// digits, "-", "_" and "." alone (a full-width or small "@", ":", "/",
// "#", "?", "%" or backslash maps to the ASCII one, which makes another
// host or user info: no link), and every label of which, in its own
// letters (the mapping done, punycode read), is letters, marks, digits,
// "-", "_" and those marks alone; of one script, or Latin with Japanese's
// or Chinese's or Korean's scripts ("p\u0430ypal.com" with a Cyrillic "\u0430"
// is no link, all-Cyrillic "\u0430\u0440\u0440\u04cf\u0435.com" is); not digits of
// another script without a letter, nor digits of two systems
// ("\u09ac\u09be\u0982\u09b2\u09be\u09ea4"); and with no character, there or as
// typed, that ICU's confusable data takes for "/", ":", ".", "@", "?",
// "#" or a backslash in any of its cases or its compatibility form
// ("\u0241" and "\u0242", "\u2cc6" and "\u2cc7"), no mark drawn across a letter
// ("bank\u0338evil") and none of the few look-alikes the data leaves out
// ("\u02c0", "\u02a1", "\ua78f"), whatever stands beside it
// ("bank.example\u2215evil", "\u30b3\u30e0\u4e3f\u30ed\u30b0\u30a4\u30f3" are no link) but a letter standing as
// one of its own script: Katakana "\u30ce" (or "\uff89") in a label of Japanese letters
// and no Latin one ("\u30ce\u30fc\u30c8.jp" is a link, "bank.example\u30a2\u30ce\u30a2evil"
// none), a visarga after a Devanagari or Gujarati letter, an Arabic-Indic
// zero in a label with an Arabic letter. Nor a number a browser reads as
// another IPv4 address nor an IPv4 address with a final "."; or an IPv6
// address in brackets without a zone. A port has 1 to 65535. The address ends where it shows what it
// leads to: at its first blank beyond ASCII's (a no-break or ideographic
// space, a line separator, a braille blank; the callers end it at an
// ASCII blank, a web picture's address at its ".jpg"), its first invisible
// character (a bidirectional control, a soft hyphen, a joiner, an
// interlinear annotation mark: an address with one in its host, where
// the host shown runs on over it, is no link; a joiner in a host IDNA
// judges), and before the punctuation that ends the sentence around it:
// its last sentence punctuation of any script (". , ; : ! ?", "… 。 ，
// 、 ！ ？ ؟ ، ฯ"), other punctuation ("″", "§", an opening quotation
// mark such as "„"), and a last closing quotation mark, bracket or mark
// ("\"", "'", "*", "~") that closes nothing opened in the address (a
// ")" with no "(", a "»" with no "«", a ">" with no "<": the
// "<address>" form), as long as one ends it. Its host
// is written in punycode when it holds other letters, and every
// character a URL cannot hold percent-encoded; the rest stands as
// written. Empty for any other text, which is no link, and for an
// address with user info (an "@" in its authority), whose text names
// another host than the one it leads to. The target itself is read
// again as a browser reads it: its authority is the host and port. A
// target given again comes back as it is.
QString linkTarget(const QString &address);

// How the anchor paragraph of a note reference begins (its id follows):
// the way back from the footnote stands just above the block.
inline constexpr QLatin1String noteAnchorOpening(
    "<p style=\"font-size:1px;line-height:1px;margin:0;padding:0;margin-top:-20px;\" id=\"");

}  // namespace picturerules
