module github.com/mimicor/mimicor/bindings/go

go 1.19
