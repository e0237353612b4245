// exiftool in the end-to-end tests of picture information: it gives a test photo what a phone
// photo carries, and reports what a written file carries, independently of our own reader.
#pragma once

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test_support {

inline constexpr const char* kExiftool = "/usr/bin/exiftool";

inline bool HaveExiftool() { return std::filesystem::exists(kExiftool); }

// exiftool with HOME in the test's folder, so no configuration of the user's is read.
inline ProgramRun RunExiftool(const std::vector<std::string>& arguments,
                              const std::filesystem::path& folder) {
    return RunProgram(kExiftool, arguments, folder,
                      {"HOME=" + folder.string(), "PATH=/usr/bin:/bin"});
}

// Gives `photo` a date taken with its offset, camera, lens, author, copyright, location, serial
// numbers and orientation 6.
inline bool TagAsPhonePhoto(const std::filesystem::path& photo) {
    const ProgramRun run = RunExiftool({"-overwrite_original",
                                        "-Make=Kelvane Optics",
                                        "-Model=KX-100",
                                        "-DateTimeOriginal=2026:03:14 15:09:26",
                                        "-OffsetTimeOriginal=+01:00",
                                        "-Copyright=(c) 2026 Ada Example",
                                        "-Artist=Ada Example",
                                        "-LensModel=Zoom 24-70",
                                        "-FNumber=2.8",
                                        "-ExposureTime=1/250",
                                        "-ISO=400",
                                        "-GPSLatitude=52.3702",
                                        "-GPSLatitudeRef=N",
                                        "-GPSLongitude=4.8952",
                                        "-GPSLongitudeRef=E",
                                        "-SerialNumber=SN-998877",
                                        "-LensSerialNumber=LN-112233",
                                        "-OwnerName=Ada Example",
                                        "-Orientation#=6",
                                        photo.string()},
                                       photo.parent_path());
    return run.exitCode == 0;
}

// What exiftool finds in `file`: JSON with each tag named with its directory ("IFD0:Make") and
// numbers as numbers.
inline std::string ExiftoolJson(const std::filesystem::path& file) {
    return RunExiftool({"-j", "-G1", "-n", file.string()}, file.parent_path()).stdOut;
}

// The date taken, camera and copyright of TagAsPhonePhoto, upright, and nothing of where it
// was taken or of whose camera it was.
inline void ExpectPhotoInformationKept(const std::string& json) {
    for (const char* kept :
         {"\"ExifIFD:DateTimeOriginal\": \"2026:03:14 15:09:26\"",
          "\"ExifIFD:OffsetTimeOriginal\": \"+01:00\"", "\"IFD0:Make\": \"Kelvane Optics\"",
          "\"IFD0:Model\": \"KX-100\"", "\"IFD0:Copyright\": \"(c) 2026 Ada Example\"",
          "\"ExifIFD:LensModel\": \"Zoom 24-70\"", "\"IFD0:Orientation\": 1,"}) {
        EXPECT_NE(json.find(kept), std::string::npos) << kept << " missing in\n" << json;
    }
    for (const char* dropped : {"\"GPS:", "SerialNumber", "OwnerName", "\"IFD1:", "XMP"}) {
        EXPECT_EQ(json.find(dropped), std::string::npos) << dropped << " found in\n" << json;
    }
}

inline void ExpectNoPictureInformation(const std::string& json) {
    ASSERT_NE(json.find("\"SourceFile\""), std::string::npos) << json;
    for (const char* dropped : {"\"IFD0:", "\"ExifIFD:", "\"GPS:"}) {
        EXPECT_EQ(json.find(dropped), std::string::npos) << dropped << " found in\n" << json;
    }
}

}  // namespace test_support
