// The designer's edits: what the user does, as commands for the document.
//
// Each function looks at the template and returns the command that makes the edit, with
// the selection it leaves, or null when there is nothing to do (nothing selected, nothing
// changes). Objects of a locked kind are left out of every edit. Geometry is in px.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/commands.h"
#include "designer/page_layout.h"

namespace ventor::designer {

// --- Objects: place and size

std::unique_ptr<Command> moveObjects(const report::Template& t, const std::vector<ObjectRef>& refs, double dx, double dy);
// Width and height grow by dw and dh (lines may turn negative, other objects stop at 0).
std::unique_ptr<Command> resizeObjects(const report::Template& t, const std::vector<ObjectRef>& refs, double dw,
                                       double dh);
// Gives each object the rectangle (Left, Top, Width, Height in its band's coordinates).
std::unique_ptr<Command> placeObjects(const report::Template& t, const std::vector<std::pair<ObjectRef, RectD>>& rects,
                                      std::string text);

enum class AlignMode { Left, HCenter, Right, Top, VCenter, Bottom, CenterInBand };
// Lines the objects up with the first of them (CenterInBand: each in the middle of its band).
std::unique_ptr<Command> alignObjects(const report::Template& t, const std::vector<ObjectRef>& refs, AlignMode mode);
enum class SizeMode { Width, Height, Both };
// Gives the objects the width and/or height of the first of them.
std::unique_ptr<Command> sameSize(const report::Template& t, const std::vector<ObjectRef>& refs, SizeMode mode);

// Moves objects into another band (or onto the page, -1) of the same page, each at its
// position there (Left, Top); the objects go to the end of the band's list.
std::unique_ptr<Command> moveToBand(const report::Template& t, int page, int targetBand,
                                    const std::vector<std::pair<ObjectRef, PointD>>& positions);

// --- Objects: adding, removing, properties

enum class NewObject { Memo, Line, Rectangle, Ellipse, Picture, Barcode, Barcode2D, CheckBox, Subreport };
// A new object in the band (or on the page, -1) at the rectangle; a subreport brings its own
// new report page.
std::unique_ptr<Command> addObject(const report::Template& t, int page, int band, NewObject kind, RectD rect);
std::unique_ptr<Command> deleteObjects(const report::Template& t, const std::vector<ObjectRef>& refs);
// Changes the objects by `change`; only those it really changes are part of the edit.
std::unique_ptr<Command> editObjects(const report::Template& t, const std::vector<ObjectRef>& refs,
                                     const std::function<void(report::View&)>& change, std::string text);

// A memo that shows a field of a dataset, dropped at (x, y) of the band; in a data band whose
// data header exists, a memo with the field's name goes above it into the header. The
// dataset is declared in the report when it is not yet.
std::unique_ptr<Command> addFieldMemo(const report::Template& t, int page, int band, PointD at,
                                      const std::string& dataset, const std::string& field);

// A memo with the text (a variable in brackets, say) dropped at (x, y) of the band.
std::unique_ptr<Command> addTextMemo(const report::Template& t, int page, int band, PointD at, const std::string& text);

// --- Bands

// A new band of the type where the engine's designer would put it: page bands in their
// fixed order, a detail below the data band `near` (or the band it belongs to), headers
// above it, footers below its block, a child right after `near` in its chain.
std::unique_ptr<Command> addBand(const report::Template& t, int page, report::BandType type, int near = -1);
// The band as it is (name, height, objects) where its type goes, as addBand places it.
std::unique_ptr<Command> insertBand(const report::Template& t, int page, report::Band band, int near = -1);
std::unique_ptr<Command> deleteBand(const report::Template& t, int page, int band);
std::unique_ptr<Command> setBandHeight(const report::Template& t, int page, int band, double height);
std::unique_ptr<Command> editBand(const report::Template& t, int page, int band,
                                  const std::function<void(report::Band&)>& change, std::string text);

// --- Pages and the report

std::unique_ptr<Command> editPage(const report::Template& t, int page,
                                  const std::function<void(report::ReportPage&)>& change, std::string text);
std::unique_ptr<Command> editReport(const report::Template& t, const std::function<void(report::Template&)>& change,
                                    std::string text);
// A new empty report page after the last one.
std::unique_ptr<Command> addPage(const report::Template& t);

// --- Guides

// The page's guides, px from the printable area: vertical ones (their x) or horizontal ones
// (their y), as the template keeps them (VGuides, HGuides).
std::vector<double> pageGuides(const report::ReportPage& page, bool vertical);
std::unique_ptr<Command> setGuides(const report::Template& t, int page, bool vertical, std::vector<double> values);

// --- Names

// A name no page, band or object of the template has (ASCII case ignored): base followed by
// the lowest number from 1 that is free, also of the names in `taken`.
std::string uniqueName(const report::Template& t, const std::string& base, const std::vector<std::string>& taken = {});
// The Czech names of band types and object kinds ("Hlavní data", "Text").
std::string bandTypeName(report::BandType type);
std::string objectKindName(const report::View& v);

}  // namespace ventor::designer
