# Corvane Studio's identity, defined once: its JUCE plug-in target, the generated
# identity header and the package read these. The maker and the version are
# Corvane's (plugins/corvane/Identity.cmake): one package ships both.
set(STUDIO_PRODUCT_NAME "Corvane Studio")
set(STUDIO_DESCRIPTION "Corvane Studio")
set(STUDIO_BUNDLE_ID "com.Tellmark.CorvaneStudio")
set(STUDIO_PLUGIN_CODE "Cvst")
# A URN needs no domain and never changes with the install location.
set(STUDIO_LV2_URI "urn:tellmark:corvane-studio")
# Its files and commands: no space, as Debian's and the hosts' folders prefer.
set(STUDIO_FILE_NAME "CorvaneStudio")
set(STUDIO_COMMAND "corvane-studio")
