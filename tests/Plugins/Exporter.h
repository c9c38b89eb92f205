/* What the test exporter offers its host. It knows the library through the SDK alone. */
#ifndef EXPORTER_H
#define EXPORTER_H

#include "WqHost.h"

WQ_BEGIN_DECLARATIONS

#define kExporterEntryName "GetExporter"

typedef enum ExportRoute
{
    kExportRoute_Sequence,
    kExportRoute_SequenceQueued,
    kExportRoute_Segment, /* The node of the segment. There is no frame in a gap. */
    kExportRoute_Clip     /* The stored frame. There is none outside a pass-through stretch. */
} ExportRoute;

typedef void (*ExporterWriteFunc)(void* ioContext, const char* inLine);

/* Both may be called on several threads at once. */
typedef struct Exporter
{
    /* Writes out the segments with their nodes, properties and keyframes, then the pass-through stretches. */
    WqResult (*Describe)(const piSuites* inHost, WqTimelineID inTimelineID, ExporterWriteFunc inWrite, void* ioContext);

    /* A frame in BGRA at the timeline's own format, over black. The caller owns it. */
    WqResult (*Render)(const piSuites* inHost, WqTimelineID inTimelineID, ExportRoute inRoute, int64_t inFrame,
                       ZpixHandle* outFrame);
} Exporter;

typedef const Exporter* (*ExporterEntryFunc)(void);

WQ_END_DECLARATIONS

#endif
