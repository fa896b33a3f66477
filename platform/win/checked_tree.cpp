/*
 * Looks through a folder tree for the first entry another user could have placed or could change,
 * and answers with a sentence about it or with nothing. Folders wait on a stack; a popped one is
 * opened by name in its parent, checked and listed, which pushes its subfolders. Files are checked
 * on the spot and links are followed at once, a link to a folder starting the same listing on its
 * target. The folders seen and the entry count are shared by the whole walk, and the first fault
 * ends it.
 */
#include "platform/win/checked_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/win/checked_folder.h"
#include "platform/win/others_who_write.h"
#include "platform/win/unique_fd.h"

namespace vl::win {
namespace {

namespace fs = std::filesystem;

// O_NOFOLLOW and O_DIRECTORY make the open fail if the name has become a link or a file since it
// was listed, so a swapped entry is refused and not walked into.
constexpr int kLookIntoFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Links followed one after another to reach a file, as the system allows.
constexpr int kMaxLinksToFile = 40;

// A folder held open while entries in it wait to be looked at.
using HeldFolder = std::shared_ptr<const UniqueFd>;

using DirPointer = std::unique_ptr<DIR, decltype([](DIR* dir) { ::closedir(dir); })>;

std::string Why(int error) {
    return std::strerror(error);
}

// One look at the tree, from its top down. The folders still to look into wait in `waiting_`,
// each by its name in a folder held open.
class TreeWalk {
public:
    TreeWalk(const fs::path& top, const TreeCheck& check)
        : top_(top), check_(check), user_(::geteuid()) {}

    std::optional<std::string> Run() {
        auto opened = OpenCheckedFolder(top_, {.role = FolderRole::Own,
                                               .missing = MissingFolders::Stop,
                                               .subject = check_.subject,
                                               .kind = "build"});
        if (!opened) return opened.error();
        if (!opened->whole) return check_.subject + " is not there";
        if (auto fault = LookInto(std::move(opened->fd), top_)) return fault;
        while (!waiting_.empty()) {
            Waiting next = std::move(waiting_.back());
            waiting_.pop_back();
            UniqueFd folder(::openat(next.above->get(), next.name.c_str(), kLookIntoFlags));
            if (!folder) {
                // Gone meanwhile: a run's own file.
                if (errno == ENOENT) continue;
                return Fault(next.at, "changed while it was looked at: " + Why(errno));
            }
            // Drops this entry's share of the parent before the child is listed, so the parent
            // closes here if no sibling waits and a long chain of folders does not pile up
            // descriptors.
            next.above.reset();
            if (auto fault = LookInto(std::move(folder), next.at)) return fault;
        }
        return std::nullopt;
    }

private:
    struct Waiting {
        HeldFolder above;
        std::string name;
        fs::path at;
    };

    // The subject already names the top, so its path is left out: "the build /b is another user's
    // (uid 1001)", but "the build /b: /b/lib is another user's (uid 1001)" for an entry below.
    std::string Fault(const fs::path& at, const std::string& why) const {
        if (at == top_) return check_.subject + " " + why;
        return check_.subject + ": " + at.string() + " " + why;
    }

    std::optional<std::string> OwnerFault(const fs::path& at, const struct stat& st) const {
        if (st.st_uid == user_ || st.st_uid == 0) return std::nullopt;
        return Fault(at, "is another user's (uid " + std::to_string(st.st_uid) + ")");
    }

    std::optional<std::string> Counted() {
        // Counts before comparing: with mostEntries 3 the third entry passes and the fourth is
        // refused, and with the default 0 the first one already is.
        if (++entries_ <= check_.mostEntries) return std::nullopt;
        return check_.subject + " holds more than " + std::to_string(check_.mostEntries) +
               " entries, those its links lead to among them";
    }

    // The file `name` of the folder `in` (`st` its lstat), at `at`.
    std::optional<std::string> FileFault(int in, const fs::path& at, const struct stat& st) const {
        if (auto fault = OwnerFault(at, st)) return fault;
        if (!S_ISREG(st.st_mode)) return std::nullopt;
        const auto others = OthersWhoWriteAt(in, at.filename().string(), st, user_);
        if (others.empty()) return std::nullopt;
        return Fault(at, "may be written by other users (" + others + ")");
    }

    // The folder `fd` at `at`, checked, then each of its entries; its folders wait.
    std::optional<std::string> LookInto(UniqueFd fd, const fs::path& at) {
        // Asks the opened descriptor, since the name may have passed to another folder after the
        // earlier lstat.
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) return Fault(at, "cannot be looked at: " + Why(errno));
        // Device and inode identify the folder whatever path led here, so a link back to a folder
        // above stops at this line and the walk cannot go in circles.
        if (!lookedInto_.insert({st.st_dev, st.st_ino}).second) return std::nullopt;
        if (auto fault = OwnerFault(at, st)) return fault;
        if (const auto others = OthersWhoWrite(fd.get(), st, user_); !others.empty())
            return Fault(at, "may be written by other users (" + others + ")");
        if (const auto others = OthersWhoInherit(fd.get(), st, user_); !others.empty())
            return Fault(at, "hands other users what is made in it (" + others +
                                 "; setfacl -k takes the default ACL away)");
        const HeldFolder folder = std::make_shared<const UniqueFd>(std::move(fd));
        // closedir also closes the stream's descriptor, so the listing gets a duplicate; the
        // folder's own must stay open for fstatat here and openat on waiting subfolders.
        DirPointer listing(::fdopendir(::fcntl(folder->get(), F_DUPFD_CLOEXEC, 0)));
        if (!listing) return Fault(at, "cannot be read: " + Why(errno));
        for (;;) {
            // readdir answers null both at the end and on an error, and the loop body may leave
            // errno set. Clearing it before each read lets the test after the loop tell the two
            // apart.
            errno = 0;
            const dirent* entry = ::readdir(listing.get());
            if (!entry) break;
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (auto fault = Counted()) return fault;
            const fs::path next = at / name;
            struct stat seen {};
            if (::fstatat(folder->get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;
                return Fault(next, "cannot be looked at: " + Why(errno));
            }
            if (auto fault = OwnerFault(next, seen)) return fault;
            std::optional<std::string> fault;
            if (S_ISDIR(seen.st_mode))
                waiting_.push_back({folder, name, next});
            else if (S_ISLNK(seen.st_mode))
                fault = FollowLink(folder->get(), next, seen);
            else
                fault = FileFault(folder->get(), next, seen);
            if (fault) return fault;
        }
        if (errno != 0) return Fault(at, "cannot be read: " + Why(errno));
        return std::nullopt;
    }

    // The link `link` (in the folder `in`, `seen` its lstat): what it names, walked to from "/"
    // as a root's way is, with all it holds.
    std::optional<std::string> FollowLink(int in, const fs::path& link, const struct stat& seen) {
        struct stat named {};
        // Follows the link just to learn whether a folder or something else lies at its end. That
        // picks the branch below, where the path is walked and checked afresh.
        if (::fstatat(in, link.filename().c_str(), &named, 0) != 0)
            return Fault(link, "is a link to what is not there");
        const auto target = ReadLinkAt(in, link.filename().string(), seen);
        if (!target) return Fault(link, "changed while it was looked at");
        // An absolute target replaces the parent path and a relative one is joined to it: for the
        // link /b/lib/x, the target /opt/y gives /opt/y, and ../y gives /b/lib/../y.
        fs::path at = link.parent_path() / *target;
        const std::string subject =
            check_.subject + ": " + link.string() + ", a link to " + at.string() + ",";
        const auto walk = [&](const fs::path& folder) {
            return OpenCheckedFolder(folder, {.role = FolderRole::Holder,
                                              .missing = MissingFolders::Stop,
                                              .subject = subject,
                                              .kind = "build"});
        };
        if (S_ISDIR(named.st_mode)) {
            auto walked = walk(at);
            if (!walked) return walked.error();
            if (!walked->whole) return subject + " is not there";
            return LookInto(std::move(walked->fd), at);
        }
        // A file, maybe through further links, each in a folder walked to from "/".
        for (int links = 0; links < kMaxLinksToFile; ++links) {
            auto folder = walk(at.parent_path());
            if (!folder) return folder.error();
            if (!folder->whole) return subject + " is not there";
            // FolderRole::Holder lets others write in the folder reached, which is too wide for a
            // file that is obeyed, so the stricter rule is asked here.
            if (auto fault = ObeyedFolderFault(*folder, subject)) return fault;
            if (auto fault = Counted()) return fault;
            const std::string name = at.filename().string();
            struct stat st {};
            if (::fstatat(folder->fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return subject + " is not there";
            if (!S_ISLNK(st.st_mode)) return FileFault(folder->fd.get(), at, st);
            if (auto fault = OwnerFault(at, st)) return fault;
            const auto next = ReadLinkAt(folder->fd.get(), name, st);
            if (!next) return subject + " changed while it was looked at";
            // A further link is relative to the folder it lies in, not to the first link's. The
            // first link counts too: 40 turns leave room for 39 more links and then the file.
            at = at.parent_path() / *next;
        }
        return subject + " leads through too many links";
    }

    // Both are held by reference, so the caller's path and check must outlive the walk.
    const fs::path& top_;
    const TreeCheck& check_;
    const uid_t user_;
    std::vector<Waiting> waiting_;
    // The folders looked into, by device and inode.
    std::set<std::pair<dev_t, ino_t>> lookedInto_;
    std::size_t entries_ = 0;
};

}  // namespace

std::optional<std::string> TreeFault(const fs::path& top, const TreeCheck& check) {
    return TreeWalk(top, check).Run();
}

}  // namespace vl::win
