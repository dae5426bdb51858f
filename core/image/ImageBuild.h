#pragma once

#include <functional>

#include "core/image/BuildPlan.h"
#include "core/image/ImageWriter.h"
#include "core/image/Manifest.h"
#include "core/image/RecordType.h"

namespace corva {

// The build of one image from its plan, in passes: the plan is checked, the rows are opened and
// the records laid by stage, then the image is rendered. Each pass gives the message that ends the
// build; only the render writes, so a refused build has written nothing. The window takes the
// passes one by one, asking for the output file between them; every other caller runs them all.
class CImageBuild {
public:
    // plan.nImageLength is where the last row ends.
    explicit CImageBuild(BuildPlan plan) : m_plan(std::move(plan)), m_writer(m_plan.nImageLength) {}

    // What the platform needs of the rows, and every row and record copy inside the image, before
    // any file is read.
    FailureText CheckPlan() const;
    // Lays the records that come before the rows, then opens each row's file and describes its
    // copy, laying the records that follow row 1; afterRow runs after each row.
    FailureText OpenRows(const std::function<void()>& afterRow = {});
    FailureText LayAfterRows();
    // Has the render that follows take what a manifest needs: the record places as this build
    // found them and the digests, so that nothing is read again.
    void CaptureManifest();
    RenderResult RenderToSink(const CImageWriter::Sink& sink) { return m_writer.RenderToSink(sink); }
    // Every pass, then the render into sink of the raw image, padded to padTo when given: the image
    // a comparison with a file takes; with bManifest, Manifest() gives its manifest after. The
    // failure that ended the build, or nothing.
    FailureText BuildInto(const CImageWriter::Sink& sink, std::optional<std::uint64_t> padTo = std::nullopt,
                          bool bManifest = false);
    // The manifest of the image rendered, once CaptureManifest was called before the render.
    BuildManifest Manifest() const;

    BuildPlan& Plan() { return m_plan; }
    const BuildPlan& Plan() const { return m_plan; }
    CImageWriter& Writer() { return m_writer; }

private:
    FailureText LayRecords(RecordStage stage);

    BuildPlan m_plan;
    CImageWriter m_writer;
    RenderDigests m_digests;
    std::vector<ManifestRecordPlace> m_recordPlaces;
};

// The message for a render that failed.
Message RenderFailureText(const RenderResult& result);

}  // namespace corva
