// TvrImgFltExport: exports each chosen page as a picture. Every object of a
// page draws itself on a page-sized bitmap, which stays the whole page unless
// CropImages asks for the area the objects cover (frames included), and
// SaveImage stores it. TvrJPEGExport
// saves the pages as JPEG files beside the export file name (r.jpg gives
// r_1.jpg, r_2.jpg ...), or gathers them into one MHT archive through a
// small index page.
//
// Each page's picture is made and saved by itself, so the pages are drawn
// and saved on several threads at once (pages apart, TvrExportFilter): a
// worker of the filter's options draws the pages it is given, each on the
// one bitmap it keeps, and saves them through the filter.
#pragma once

#include <memory>
#include <vector>

#include "engine/TvrExportFilter.h"
#include "output/TvrIEMatrix.h"

namespace vr {

class TBitmap;
class TFileReplacement;

inline constexpr int kJpegExportFilterDesc = 54877;  // "JPEG file (*.jpg)"
inline constexpr const char* kImgOptMhtpage = "Img_Mhtpage";
inline constexpr int kDefaultJpegQuality = 90;

class TvrImgFltExport : public TvrExportFilter {
 public:
  VR_CLASS_NAME(TvrImgFltExport)
  explicit TvrImgFltExport(TComponent* owner = nullptr);
  ~TvrImgFltExport() override;

  int Quality = kDefaultJpegQuality;  // 1..100; values outside are held to that range
  // Off: each picture is the whole page. On: cut to what the objects cover,
  // their frames included.
  bool CropImages = false;
  bool Monochrome = false;
  bool Mhtpage = false;
  AnsiString PageRange;  // "1,3,5-12"; empty: every page

  int ShowOptionsDialog() override;
  void BeginExport() override;
  void BeginPage() override;
  void EndPage() override;
  void ExportObject(int left, int top, TvrView* view) override;
  std::unique_ptr<TvrExportFilter> MakePageWorker() override;
  void AdoptPageWorker(TvrExportFilter& worker) override;
  void DropPageWorkers() override;
  void BeginPageAt(int pageIndex) override;

  // Stores the picture of page pageNo (1 the first). Called on several
  // threads at once, each for pages of its own, when the pages are drawn
  // apart: it changes nothing of the filter.
  virtual void SaveImage(const TBitmap& page, int pageNo) const = 0;
  // As SaveImage, but the file written is answered before it is made
  // durable and given its name (TFileReplacement::CommitLeavingFolder), which
  // the pages drawn apart leave to threads of their own; null: the picture
  // went through SaveImage.
  virtual std::unique_ptr<TFileReplacement> WriteImage(const TBitmap& page, int pageNo) const;
  // Makes the pictures saved by an export that succeeded durable once they
  // are all saved (SaveImage need not wait for their folder page by page).
  virtual void KeepImages(const std::vector<int>& /*pagesSaved*/) const {}

  // The pages saved by the last export, in order; the objects a program
  // without a drawing backend could not draw; why the MHT archive was not
  // written (empty when it was).
  const std::vector<int>& PagesSaved() const { return saved_; }
  int ObjectsNotDrawn() const { return notDrawn_; }
  const AnsiString& MhtError() const { return mhtError_; }

 protected:
  int PageNo = 0;

 private:
  class TPageWorker;
  class TFileCommits;
  void Writer(const AnsiString& fileName);
  // Waits for the files the workers handed over; raises what the first that
  // failed raised.
  void FinishCommits();

  // The files of the pages drawn apart, committed beside the drawing.
  std::unique_ptr<TFileCommits> commits_;

  // The page's picture, kept from page to page (made white again for each
  // page that draws on it: drawing_).
  std::unique_ptr<TBitmap> bitmap_;
  bool drawing_ = false;
  int MaxX = 0, MaxY = 0, MinX = 0, MinY = 0;
  TvrPageList Pages;
  std::vector<int> saved_;
  int notDrawn_ = 0;
  AnsiString TargetName, WorkFolder, mhtError_;
};

class TvrJPEGExport : public TvrImgFltExport {
 public:
  VR_CLASS_NAME(TvrJPEGExport)
  // Registers the filter under "JPEG file (*.jpg)".
  explicit TvrJPEGExport(TComponent* owner = nullptr);
  ~TvrJPEGExport() override;

  // The file of a page: the export file name with "_" and the page number
  // in place of its extension, and ".jpg".
  AnsiString PageFileName(int pageNo) const;
  // Each page's file replaces its target with its data on the disk; the
  // folder, which holds the new names, is synced once by KeepImages.
  void SaveImage(const TBitmap& page, int pageNo) const override;
  std::unique_ptr<TFileReplacement> WriteImage(const TBitmap& page, int pageNo) const override;
  void KeepImages(const std::vector<int>& pagesSaved) const override;
};

using TImgExportDialogFunc = int (*)(TvrImgFltExport& filter);
void InstallImgExportDialog(TImgExportDialogFunc dialog);

}  // namespace vr
