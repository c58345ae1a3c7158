#ifndef KIT_MAIL_CRASHMAIL_CRASHMAIL_ATTACH_H_
#define KIT_MAIL_CRASHMAIL_CRASHMAIL_ATTACH_H_

// crashmail's folder of packet copies (fido/attach): it copies each
// attached file there and a flow file names the copy; a copy it could not
// queue for a busy node waits there beside "<copy>.orphan", its retry
// record (and its packet as a .pkttmp file), until crashmail's next run.

#include <string>
#include <string_view>
#include <vector>

namespace kit {

inline constexpr char kAttachFolder[] = "fido/attach";

// The copies among the names listed in the attach folder (host path
// `attach`) that no flow file names and that crashmail keeps no retry for:
// nothing would ever send them.
std::vector<std::string> UnnamedCopies(const std::vector<std::string>& listed,
                                       std::string_view attach,
                                       const std::vector<std::string>& named);

// The address a crashmail retry record ("<copy>.orphan", as "Crash
// 1:234/5.0 Delete") keeps the copy for, "" when it names none.
std::string OrphanAddress(std::string_view contents);

}  // namespace kit

#endif  // KIT_MAIL_CRASHMAIL_CRASHMAIL_ATTACH_H_
