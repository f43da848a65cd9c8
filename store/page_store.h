#pragma once
// One physical store file as one process uses it: the header, the page cache,
// the tree of items, placement of pages in the size-class regions, the
// two-phase commit through the redo log, recovery of an interrupted commit,
// and the locks through which processes share the file.
//
// Errors come back as numbers in the drivers' numbering (0 success, 36
// "Invalid Data File", 300 + n for operating-system error n, ...). A broken
// invariant of the file's own structures throws drivers::ConsistencyFailure
// with the internal number; the store is then marked failed and every later
// operation repeats that failure until the store is closed.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "drivers/consistency.h"
#include "platform/file.h"
#include "store/access_locks.h"
#include "store/btree.h"
#include "store/file_header.h"
#include "store/item.h"
#include "store/page_cache.h"
#include "store/page_source.h"
#include "store/regions.h"
#include "store/store_file.h"

namespace norvane::store {

class PageStore;

// The changed pages a transaction keeps in memory by default (pages split at
// about 4 KB once they hold many items).
inline constexpr std::size_t kDefaultDirtyBudget = 8192;

// Consulted when a complete pending log is found: the store then shows the
// logged state. Returns true when the commit that wrote the log is undecided
// (its log must be dropped). Only Find may be used on the store.
using TransactionCheck = std::function<bool(PageStore& pending)>;

// The page cache budget the environment sets (NORVANE_STORE_CACHE, a
// whole number of MiB), else kDefaultCacheBudget.
std::size_t ConfiguredCacheBudget();

struct OpenOptions {
  unsigned mode = platform::kReadWriteDenyNone;  // access and sharing bits as for OPEN
  bool create_if_missing = false;  // create the file when it does not exist
  std::string owner;               // owner text: enciphers the file when not empty
  TransactionCheck transaction_check;
  // Heap bytes of the pages kept, clean and changed together: by default
  // what the environment's NORVANE_STORE_CACHE gives in MiB, else
  // kDefaultCacheBudget. Changed pages past half of it (less what spilled
  // ones still take) are written past the data end until the next commit
  // (page spill); the clean pages get the rest, and at least a quarter.
  std::size_t cache_budget = ConfiguredCacheBudget();
  // Changed pages kept in memory however many bytes they take; past this
  // many, the oldest changed leaves are spilled as well.
  std::size_t dirty_budget = kDefaultDirtyBudget;
};

class PageStore final : private PageSource, private BlockMover {
 public:
  // Opens the physical file and reads its header. Returns 0, 2 (no such
  // file), 3 (bad path), 5 (access denied or sharing violation), 36 (not a
  // store file), 45 (empty name) or 300 + an operating-system error.
  static int Open(const std::string& name, const OpenOptions& options,
                  std::unique_ptr<PageStore>& out);
  // A store with no file (a private in-memory tree): always in write access,
  // commits keep everything in memory.
  static std::unique_ptr<PageStore> CreateInMemory();

  // Closing writes nothing: commit (and truncate) first.
  ~PageStore() override;
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  // Items. Each begins the access when needed; changes need write access.
  std::optional<Item> Find(std::string_view key);
  // Readies the finds of `keys` that are about to come (Tree::Prefetch).
  void Prefetch(const std::vector<std::string>& keys);
  std::optional<Item> FindLastBelow(std::string_view key);
  std::optional<Item> FindNextAbove(std::string_view key);
  // The run of items right after `key` (which need not exist) whose keys
  // start with `prefix`, at most `limit` of them, in key order: a walk that
  // searches once per page.
  std::vector<Item> ItemsAfter(std::string_view key, std::string_view prefix, std::size_t limit);
  // The same before `key`, in descending key order.
  std::vector<Item> ItemsBefore(std::string_view key, std::string_view prefix, std::size_t limit);
  // The same into `into`, whose items are written over (their room is kept).
  void ItemsAfter(std::string_view key, std::string_view prefix, std::size_t limit,
                  std::vector<Item>& into);
  void ItemsBefore(std::string_view key, std::string_view prefix, std::size_t limit,
                   std::vector<Item>& into);
  // An existing key is an internal error 706; an item longer than
  // kMaxItemLength throws std::length_error and changes nothing.
  void Insert(Item item);
  // Inserts `item` unless an item with its key exists: returns that item
  // then, changing nothing.
  std::optional<Item> InsertUnlessPresent(Item item);
  // Inserts `item` or replaces the item with its key (as Delete, Insert).
  void Put(Item item);
  // Replaces the value of the item with `key` by what `change` makes of it
  // (one search for reading and writing); false when there is no such item.
  using ValueChange = std::function<std::string(std::string_view value)>;
  bool UpdateValue(std::string_view key, const ValueChange& change);
  bool Delete(std::string_view key);  // false when absent
  // Begins the access when needed and returns a number that changes
  // whenever the items may have changed since it was last taken: a change
  // of this process's, another process's commit, a discard. What was read
  // while it stays the same is still as it was.
  std::uint64_t ChangeStamp();
  // Increments the file-wide counter and returns it (big-endian bytes).
  std::array<std::uint8_t, 4> IssueNumber();

  // Access and commit.
  int BeginAccess();
  int EndAccess();
  int EnterWriteAccess();
  int LeaveWriteAccess();
  int Commit();
  void Discard();
  int Truncate();
  int LockNumber(std::uint32_t number);
  int UnlockNumber(std::uint32_t number);
  // 33 when another holds the number's lock (three attempts), else 0.
  int TestNumber(std::uint32_t number);

  // The two phases of a commit, for commits that span several files. After
  // Phase 1 the file's header points at a complete log; DropPendingLog
  // forgets it again (and the changes), Phase 2 brings the pages home.
  int CommitPhase1();
  int CommitPhase2();
  int DropPendingLog();

  // Held-back commits while the file is part of a transaction.
  void SetInTransaction(bool in_transaction) { in_transaction_ = in_transaction; }
  bool in_transaction() const { return in_transaction_; }

  // Releases every lock without committing (closing a failed file).
  void ReleaseLocks();

  bool write_access() const { return write_access_; }
  bool dirty() const { return dirty_; }
  std::size_t changed_pages() const { return cache_.dirty_count(); }
  bool failed() const { return failed_number_ != 0; }
  // Marks the store failed for a consistency failure its user met in the
  // items it read (the store's own operations mark it themselves).
  void MarkFailed(int number) { failed_number_ = number; }
  int failed_number() const { return failed_number_; }
  // The header as the store currently sees it.
  const FileHeader& header() const { return header_; }
  // The size of the physical file (0 for an in-memory store).
  int FileSize(std::uint64_t& size);

  // Walks the whole tree and the regions; returns a description of every
  // fault found (empty when the file is consistent).
  std::vector<std::string> CheckConsistency();

 private:
  friend class Cursor;
  friend class ConsistencyWalk;

  PageStore() : tree_(*this) {}

  // PageSource
  Page& Fetch(std::int32_t number) override;
  Page& FetchRoot(std::int32_t number) override;
  Page& FetchChild(Page& parent, std::size_t index) override;
  LeafToFind FetchLeafToFind(Page& parent, std::size_t index) override;
  void PrefetchLeafImage(Page& parent, std::size_t index) override;
  std::optional<std::string_view> ReadLeafToShelf(std::int32_t number);
  Page* NotedChild(Page& parent, std::size_t index) override;
  bool ChildPagesCurrent(const Page& parent) const;
  std::unique_ptr<Page> ReadImage(std::int32_t number);
  void ReadPageBlock(std::int32_t number, std::string& out);
  Page& NewPage(std::uint8_t level) override;
  void Changed(Page& page) override;
  void MarkChanged(Page& page);
  static void DropImage(Page& page);
  void ChildChanged(Page& page, std::size_t index) override;
  void FreePage(Page& page) override;
  std::uint64_t Departures() const override { return cache_.departures(); }
  bool Root(std::int32_t& number) override;
  void SetRoot(std::int32_t number) override;
  // BlockMover
  void MoveBlock(std::int32_t from, std::int32_t to) override;

  // Runs `operation` unless the store has failed; a consistency failure
  // marks the store failed.
  template <typename Operation>
  auto Guarded(Operation&& operation) -> decltype(operation()) {
    if (failed_number_ != 0) throw drivers::ConsistencyFailure(failed_number_);
    try {
      return operation();
    } catch (const drivers::ConsistencyFailure& failure) {
      failed_number_ = failure.number();
      throw;
    }
  }
  std::optional<Item> Search(Tree::Seek seek, std::string_view key);
  void Walk(std::string_view key, std::string_view prefix, std::size_t limit, bool backward,
            std::vector<Item>& into);
  void BeginForPages();
  void RequireWrite(int number);
  static void RequireInsertable(const Item& item);
  void AfterOperation();

  // Header and recovery.
  int LoadHeader();
  int ReadHeaderAt0(FileHeader& header, bool& empty_store);
  bool WalkLog(const FileHeader& on_disk);
  int Repair(bool complete);
  int CopyLogHome();
  int WriteCleanHeader(FileHeader base);
  int ReadBlock(std::uint64_t home, std::size_t length, std::string& out);

  // Commit.
  void PlacePages();
  bool PlaceDirtyPages();
  void RenumberPage(Page& page, std::int32_t number);
  const std::string& ImageOf(Page& page);
  // An image and the offset it is written at.
  using Placed = std::pair<std::uint64_t, std::string_view>;
  int WriteRuns(std::vector<Placed>& writes);
  // An image to copy from one place in the file to another, its own-offset
  // field set on the way.
  struct Copy {
    std::uint64_t from;
    std::uint64_t to;
    std::uint32_t home;  // what the own-offset field is set to
    std::uint32_t size;
  };
  int CopyImages(std::vector<Copy>& copies);
  static void SortBySource(std::vector<Copy>& copies);
  static std::size_t RunEnd(const std::vector<Copy>& copies, std::size_t i);
  std::vector<Copy> SpilledCopies(std::uint32_t old_end, std::uint64_t& log_at);
  int FailPhase1(int os_error, bool header_written);
  int WriteBlankHeader();
  int LockForCommit();

  // Page spill: changed leaves past the dirty budget are written, encoded,
  // from the data end the file had at its last commit, where nothing points
  // until the next commit point; their items leave memory until fetched again.
  void SpillIfOverBudget();
  std::size_t ChangedBytesAllowed() const;
  std::size_t GiveUpRoom(Page& page);
  int BeginSpillArea();
  void Refill(Page& page);
  int ClearSpillArea(std::uint64_t new_end);

  void ReleaseAccessLock();
  void EndAccessLock();

  std::unique_ptr<StoreFile> file_;
  std::unique_ptr<AccessLocks> locks_;
  TransactionCheck transaction_check_;
  bool memory_only_ = false;
  std::string leaf_block_;  // a leaf's block read onto the shelf
  bool read_only_ = false;
  bool shared_ = false;
  bool deny_write_owner_ = false;

  bool write_access_ = false;
  bool access_begun_ = false;
  bool header_loaded_ = false;
  bool on_disk_ = false;        // the file holds a header (not a new store)
  bool dirty_ = false;
  bool in_transaction_ = false;
  int failed_number_ = 0;

  FileHeader header_;           // as this process sees the file
  FileHeader disk_header_;      // the committed header at offset 0
  std::string header_buffer_;   // the header being read
  struct DecodedHeader {
    std::string bytes;
    FileHeader header;
  };
  DecodedHeader decoded_header_;  // the last header read that decoded
  struct LoggedImage {
    std::uint32_t log_offset;
    std::uint32_t size;
  };
  std::unordered_map<std::uint32_t, LoggedImage> redo_map_;  // by home offset

  // Phase 1 leaves the logged images (the pages' own, and the header's) for
  // Phase 2 here.
  std::vector<Placed> pending_home_;
  std::vector<Copy> pending_spilled_home_;  // logged images of spilled pages
  std::string pending_header_;
  bool phase1_done_ = false;

  // Where UpdateValue last changed items in place, with the parent entries
  // that copy them (Tree::FindCopies): the next update of the same item
  // needs no descent while they all stay where they were.
  struct PlaceOnPage {
    std::int32_t page = 0;
    std::size_t index = 0;
  };
  struct UpdatePlace {
    std::string key;
    std::vector<PlaceOnPage> copies;
  };
  std::array<UpdatePlace, 4> update_places_;
  std::size_t next_update_place_ = 0;
  std::vector<Tree::Position> update_copies_;  // room for the copies of one update
  bool RememberedPlace(std::string_view key, std::size_t& slot, std::vector<Tree::Position>& copies);
  bool StillInPlace(const UpdatePlace& place, std::vector<Tree::Position>& copies);

  PageCache cache_;
  std::size_t dirty_budget_ = kDefaultDirtyBudget;
  std::uint64_t spill_start_ = 0;
  std::uint64_t spill_end_ = 0;  // where the spill area ends (0 while nothing is spilled)
  std::size_t spilled_count_ = 0;  // changed pages spilled and not fetched again
  std::string read_buffer_;  // a spilled page's image being read back
  // The root page as last fetched, good under the same departure count.
  Page* root_page_ = nullptr;
  std::uint64_t root_page_departures_ = 0;
  Tree tree_;
  std::int32_t next_temporary_ = -1;
  std::uint64_t next_version_ = 1;
};

}  // namespace norvane::store
