// TvrImgFltExport and TvrJPEGExport: pages as pictures.
#include "output/TvrImgFltExport.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/EngineState.h"
#include "engine/Ostra_ConstUnit.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TOstraStringParser.h"
#include "engine/TvrView.h"
#include "output/HtmlToMht.h"
#include "output/TvrTextExport.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

TImgExportDialogFunc gImgDialog = nullptr;

// A one-bit picture: each pixel black or white by its brightness.
void MakeMonochrome(TBitmap& b) {
  uint32_t* p = b.Bits();
  const size_t n = static_cast<size_t>(b.Width()) * static_cast<size_t>(b.Height());
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = p[i];
    const unsigned luma = (((c >> 16) & 255) * 299 + ((c >> 8) & 255) * 587 + (c & 255) * 114) / 1000;
    p[i] = luma < 128 ? 0xFF000000u : 0xFFFFFFFFu;
  }
}

// The rectangle (x0, y0)-(x1, y1) of a bitmap as a bitmap of its own; parts
// outside the source are white.
TBitmap Crop(const TBitmap& src, int x0, int y0, int x1, int y1) {
  TBitmap out(std::max(1, x1 - x0), std::max(1, y1 - y0), clWhite);
  for (int y = 0; y < out.Height(); ++y) {
    const int sy = y + y0;
    if (sy < 0 || sy >= src.Height()) continue;
    for (int x = 0; x < out.Width(); ++x) {
      const int sx = x + x0;
      if (sx < 0 || sx >= src.Width()) continue;
      out.Bits()[static_cast<size_t>(y) * static_cast<size_t>(out.Width()) + static_cast<size_t>(x)] =
          src.Bits()[static_cast<size_t>(sy) * static_cast<size_t>(src.Width()) + static_cast<size_t>(sx)];
    }
  }
  return out;
}

// The pixels an object covers, its frame lines included: a frame of n
// pixels is n one-pixel lines centred on the object's edge, so part of it
// lies outside (a double frame's outer line lies its width further out).
TRect Covered(TvrView& v) {
  const double fw = v.FrameWidth;
  int before, after;
  if (v.FrameStyle == fsDouble) {
    before = RoundToEven(fw * 1.5);
    after = RoundToEven((fw - 1) / 2 + fw);
  } else {
    const int n = std::max(1, RoundToEven(fw));
    before = n / 2;
    after = n - 1 - n / 2;
  }
  const int64_t left = v.GetLeft(), top = v.GetTop();
  const int sides = v.FrameTyp;
  return TRect{ClampToInt(left - ((sides & frLeft) ? before : 0)), ClampToInt(top - ((sides & frTop) ? before : 0)),
               ClampToInt(left + v.GetWidth() + 1 + ((sides & frRight) ? after : 0)),
               ClampToInt(top + v.GetHeight() + 1 + ((sides & frBottom) ? after : 0))};
}

}  // namespace

void InstallImgExportDialog(TImgExportDialogFunc dialog) { gImgDialog = dialog; }

// The page files of the workers, each made durable and given its name on a
// thread of these: the disk's wait for a file is not a worker's, which goes
// on drawing. A file that fails stops the files handed over after it.
class TvrImgFltExport::TFileCommits {
 public:
  TFileCommits() {
    for (int k = 0; k < kThreads; ++k) threads_.emplace_back([this] { Run(); });
  }
  ~TFileCommits() { Finish(); }
  TFileCommits(const TFileCommits&) = delete;
  TFileCommits& operator=(const TFileCommits&) = delete;

  // Waits while many files wait (each holds its descriptor); raises what a
  // file before it raised, the file then discarded.
  void Add(std::unique_ptr<TFileReplacement> file) {
    {
      std::unique_lock<std::mutex> lock(lock_);
      room_.wait(lock, [&] { return waiting_.size() < kMostWaiting || error_; });
      if (error_) std::rethrow_exception(error_);
      waiting_.push_back(std::move(file));
    }
    work_.notify_one();
  }
  // Every file handed over is committed (or discarded after an error).
  void Finish() {
    {
      std::lock_guard<std::mutex> lock(lock_);
      ended_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }
  std::exception_ptr Error() const { return error_; }

 private:
  // Committing waits on the disk, not the processor: a few at once let it
  // take them together.
  static constexpr int kThreads = 4;
  static constexpr size_t kMostWaiting = 64;

  void Run() {
    for (;;) {
      std::unique_ptr<TFileReplacement> file;
      {
        std::unique_lock<std::mutex> lock(lock_);
        work_.wait(lock, [&] { return !waiting_.empty() || ended_; });
        if (waiting_.empty()) return;
        file = std::move(waiting_.front());
        waiting_.pop_front();
        if (error_) file.reset();  // discarded
      }
      room_.notify_one();
      if (!file) continue;
      try {
        file->CommitLeavingFolder();
      } catch (...) {
        std::lock_guard<std::mutex> lock(lock_);
        if (!error_) error_ = std::current_exception();
      }
      file.reset();
      room_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable work_, room_;
  std::deque<std::unique_ptr<TFileReplacement>> waiting_;
  std::exception_ptr error_;
  bool ended_ = false;
  std::vector<std::thread> threads_;
};

// A worker of the pages apart: it draws pages as its filter would and saves
// them through it, the files' commits left to the filter's threads.
class TvrImgFltExport::TPageWorker : public TvrImgFltExport {
 public:
  TPageWorker(const TvrImgFltExport& owner, TFileCommits& commits) : owner_(owner), commits_(commits) {}
  void SaveImage(const TBitmap& page, int pageNo) const override {
    if (std::unique_ptr<TFileReplacement> file = owner_.WriteImage(page, pageNo))
      commits_.Add(std::move(file));
    else
      owner_.SaveImage(page, pageNo);
  }

 private:
  const TvrImgFltExport& owner_;
  TFileCommits& commits_;
};

std::unique_ptr<TFileReplacement> TvrImgFltExport::WriteImage(const TBitmap&, int) const { return nullptr; }

void TvrImgFltExport::FinishCommits() {
  if (!commits_) return;
  commits_->Finish();
  const std::exception_ptr error = commits_->Error();
  commits_.reset();
  if (error) std::rethrow_exception(error);
}

TvrImgFltExport::TvrImgFltExport(TComponent* owner) : TvrExportFilter(owner) { ShowDialog = true; }
TvrImgFltExport::~TvrImgFltExport() = default;

int TvrImgFltExport::ShowOptionsDialog() {
  int result = mrOk;
  if (ShowDialog && gImgDialog && UiService().HasScreen()) {
    result = gImgDialog(*this);
  } else if (!Trim(OptionString).empty()) {
    TOstraStringParser p;
    p.SetText(OptionString);
    TryOptionBool(p.GetValue(kImgOptMhtpage), Mhtpage);
  }
  Pages = ParsePageRange(PageRange);
  if (result != mrOk) return result;
  WorkFolder.clear();
  if (Mhtpage) {
    TargetName = FileName;
    WorkFolder = MakeExportWorkFolder("ImgExport");
    FileName = WorkFolder + ExtractFileName(TargetName);
  }
  return result;
}

void TvrImgFltExport::BeginExport() {
  OnAfterExport = [this](const AnsiString& fileName) { Writer(fileName); };
  commits_.reset();  // an earlier export's, which raised: its files are done
  PageNo = 0;
  saved_.clear();
  notDrawn_ = 0;
  mhtError_.clear();
}

void TvrImgFltExport::BeginPage() {
  ++PageNo;
  drawing_ = false;
  MaxX = MaxY = 0;
  MinX = MinY = 0;
}

void TvrImgFltExport::BeginPageAt(int pageIndex) {
  PageNo = pageIndex;
  BeginPage();
}

std::unique_ptr<TvrExportFilter> TvrImgFltExport::MakePageWorker() {
  // The drawing backend starts here, on the export's thread, if it has not
  // yet: made on a worker's thread, which ends before the program does, it
  // would be torn down at the program's end from a thread it never knew.
  if (CanDrawIntoBitmaps()) {
    TBitmap probe(1, 1);
    probe.Canvas();
  }
  if (!commits_) commits_ = std::make_unique<TFileCommits>();
  auto worker = std::make_unique<TPageWorker>(*this, *commits_);
  TvrImgFltExport& w = *worker;
  w.FileName = FileName;
  w.Quality = Quality;
  w.CropImages = CropImages;
  w.Monochrome = Monochrome;
  w.Mhtpage = Mhtpage;
  w.PageRange = PageRange;
  w.Pages = Pages;
  return worker;
}

void TvrImgFltExport::AdoptPageWorker(TvrExportFilter& worker) {
  // The workers have ended: their files are all handed over.
  FinishCommits();
  const auto& w = dynamic_cast<const TvrImgFltExport&>(worker);
  saved_.insert(saved_.end(), w.saved_.begin(), w.saved_.end());
  std::sort(saved_.begin(), saved_.end());
  notDrawn_ += w.notDrawn_;
}

void TvrImgFltExport::DropPageWorkers() {
  // The files handed over are committed or discarded before the export's
  // error is told: none appears after it. Their own error, if any, came
  // to a worker or is dropped: the workers' error is the one told.
  if (!commits_) return;
  commits_->Finish();
  commits_.reset();
}

void TvrImgFltExport::ExportObject(int, int, TvrView* view) {
  if (!view || !PageSelected(Pages, PageNo)) return;
  if (!drawing_) {
    // The page's own size (the engine sets it before the page's objects),
    // white: the bitmap of the page before, if any, made anew in its room.
    const int w = std::max(1, PageBounds.Width()), h = std::max(1, PageBounds.Height());
    if (int64_t(w) * h > TBitmap::kMaxPixels) throw EInvalidGraphic("a page of " + IntToStr(w) + " x " + IntToStr(h) + " pixels is too large for a picture");
    if (bitmap_)
      bitmap_->SetSize(w, h, clWhite);
    else
      bitmap_ = std::make_unique<TBitmap>(w, h, clWhite);
    drawing_ = true;
    MinX = w;
    MinY = h;
  }
  const TRect covered = Covered(*view);
  MinX = std::min(MinX, covered.Left);
  MinY = std::min(MinY, covered.Top);
  MaxX = std::max(MaxX, covered.Right);
  MaxY = std::max(MaxY, covered.Bottom);
  if (!CanDrawIntoBitmaps()) {
    ++notDrawn_;
    return;
  }
  view->Draw(bitmap_->Canvas());
}

void TvrImgFltExport::EndPage() {
  const bool drawn = drawing_;
  drawing_ = false;
  if (!PageSelected(Pages, PageNo)) return;
  std::unique_ptr<TBitmap> made;  // a picture other than the page's bitmap
  if (!drawn) {
    // A page without objects: the white page, or one white pixel cropped.
    const int w = std::max(1, PageBounds.Width()), h = std::max(1, PageBounds.Height());
    made = std::make_unique<TBitmap>(CropImages ? 1 : w, CropImages ? 1 : h, clWhite);
  } else if (CropImages) {
    // Cut to the objects, within the page: an object far wider or taller
    // than its page gives the page, not a picture of its own size.
    const int x0 = std::clamp(MinX, 0, bitmap_->Width()), y0 = std::clamp(MinY, 0, bitmap_->Height());
    const int x1 = std::clamp(MaxX, x0, bitmap_->Width()), y1 = std::clamp(MaxY, y0, bitmap_->Height());
    made = std::make_unique<TBitmap>(Crop(*bitmap_, x0, y0, x1, y1));
  }
  TBitmap& page = made ? *made : *bitmap_;
  if (Monochrome) MakeMonochrome(page);
  SaveImage(page, PageNo);
  saved_.push_back(PageNo);
}

void TvrImgFltExport::Writer(const AnsiString& fileNameRef) {
  const AnsiString fileName = fileNameRef;
  bitmap_.reset();
  // Files of an export that raised before its workers were adopted.
  try {
    FinishCommits();
  } catch (...) {
    ExportSucess = false;
  }
  DeleteFile(fileName);  // the engine's empty file: only the pages remain
  if (!ExportSucess) return;  // no archive of a cancelled run
  // The pages that stay where they are reach the disk; an archive's pages
  // go into it (written and kept as one file) and are removed.
  if (!Mhtpage) return KeepImages(saved_);
  const AnsiString base = ChangeFileExt(ExtractFileName(fileName), "");
  const AnsiString index = ChangeFileExt(fileName, ".html");
  SaveFileAtomically(index, [&](TStream& s) {
    for (int n : saved_) {
      // The page files are named from the export file: as the HTML export
      // does, the name goes into the reference as percent-encoded UTF-8,
      // so that "#", "?", "%" and every other character of it name the
      // file and not a fragment, a query or an escape.
      const std::string line =
          "<img src=\"" + PercentEncodePath(Cp936ToUtf8(base + "_" + IntToStr(n) + ".jpg")) + "\">\r\n";
      s.WriteBuffer(line.data(), line.size());
    }
  });
  const AnsiString mht = ChangeFileExt(TargetName, ".mht");
  AnsiString why;
  if (HtmlToMht(index, mht, &why)) {
    FileName = mht;
    DeleteDirectoryTree(WorkFolder, true);
    return;
  }
  ExportSucess = false;
  KeepImages(saved_);
  FileName = index;
  mhtError_ = "the MHT archive " + mht + " was not written (" + why + "); the pages are kept in " + WorkFolder;
}

TvrJPEGExport::TvrJPEGExport(TComponent* owner) : TvrImgFltExport(owner) {
  RegisterExportFilter(this, LoadLocaleStr(kJpegExportFilterDesc), "*.jpg");
}

TvrJPEGExport::~TvrJPEGExport() { UnregisterExportFilter(this); }

AnsiString TvrJPEGExport::PageFileName(int pageNo) const {
  return ChangeFileExt(FileName, "") + "_" + IntToStr(pageNo) + ".jpg";
}

void TvrJPEGExport::SaveImage(const TBitmap& page, int pageNo) const { WriteImage(page, pageNo)->CommitLeavingFolder(); }

std::unique_ptr<TFileReplacement> TvrJPEGExport::WriteImage(const TBitmap& page, int pageNo) const {
  const int quality = std::clamp(Quality, 1, 100);
  auto file = std::make_unique<TFileReplacement>(PageFileName(pageNo));
  page.SaveToJpeg(file->Stream(), quality);
  return file;
}

void TvrJPEGExport::KeepImages(const std::vector<int>& pagesSaved) const {
  std::vector<AnsiString> files;
  files.reserve(pagesSaved.size());
  for (int n : pagesSaved) files.push_back(PageFileName(n));
  SyncFoldersToDisk(files);
}

}  // namespace vr
