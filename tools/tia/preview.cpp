// tia preview: the sheet as a PNG with each tile's number and flag marks.
#include "files.h"
#include "picture.h"
#include "pngcodec.h"
#include "team.h"

int RunPreview(const TTeamArgs& args, std::ostream&, std::ostream& err) {
    RefuseOverwritingInputs({args.Archive}, {args.Output});
    const auto tiles = Open(args.Archive);
    WarnIfShort(args.Archive, *tiles, err);
    TOutputs outputs;
    OnFile(args.Archive, [&] {
        TSheetPicture picture(tiles->Bitmap().Image(), args.Scale);
        for (std::int32_t tile = 0; tile < tiles->Count(); ++tile) {
            picture.Marks(tile, tiles->GetAttr(tile), KindOf(*tiles));
            // The number goes on after the marks: its black box is opaque and would otherwise be
            // drawn over by a mark reaching the tile's bottom-left corner.
            picture.Number(tile);
        }
        outputs.Add(args.Output, [&](TStream& stream) { WritePng(picture.Image(), stream); });
    });
    // An exception while drawing or encoding leaves before this, so no half-made picture is
    // committed.
    outputs.Commit();
    return 0;
}
